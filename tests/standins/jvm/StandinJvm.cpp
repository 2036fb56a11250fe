// A stand-in for a Java runtime's jvm.dll: it exports JNI_CreateJavaVM, hands
// out a native interface of its own, and records every call the launcher makes.
//
// How a test drives it (environment variables of the launcher process):
//
//   WENDLE_STANDIN_JVM_RECORD=<file>  every event is appended to <file> as one
//                                     UTF-8 line (opened and closed per line):
//     loaded <path of this library>          when the library is loaded
//     JNI_CreateJavaVM version=0x10002 nOptions=<n> ignoreUnrecognized=<0|1>
//     option <text>                          one per VM option, in order
//     FindClass <name>
//     GetStaticMethodID <class> <name> <signature>   (GetMethodID likewise)
//     NewStringUTF <text>
//     call <class>.<method> <arguments>      static calls; strings quoted
//     arg <i> <text>                         each element of main's array
//     stdin <line>                           lines main read (main-stdin)
//     ExceptionDescribe / ExceptionClear / DestroyJavaVM
//     pending exception at <function>        a call made while an exception
//                                            was pending (a launcher fault)
//     unexpected JNI call at slot <n>        an entry the launcher should not
//                                            use (the process then ends, 70)
//
//   WENDLE_STANDIN_JVM=<word>[,<word>...] selects behaviours:
//     fail-create        JNI_CreateJavaVM returns JNI_ERR
//     no-class=<name>    FindClass(<name>) fails (name with slashes), leaving a
//                        NoClassDefFoundError pending as a real VM does
//     no-method=<name>   Get(Static)MethodID for <name> fails (NoSuchMethodError)
//     main-throws        main leaves an IllegalStateException pending
//     main-stdin         main reads standard input until the line "0" (or its
//                        end), recording each line, then returns
//     ignore-stop        after main-stdin's reading, main records "stop ignored"
//                        and never returns (an application that hangs on stop)
//     firstrun-false     FirstRun.firstRun returns false (true otherwise)
//     firstrun-throws    FirstRun.firstRun leaves an exception pending
//     null-array         NewObjectArray returns null
//     null-string        NewString returns null
//     echo               prints each VM option and main argument to standard
//                        output ("VM option: ...", "main argument <i>: ...")
//     exit-in-main       main ends the process at once with exit code 0
//     main-wait          main records "main waiting <pid>", then waits (at most 60 s)
//                        until the file named by WENDLE_STANDIN_JVM_RELEASE exists
//                        (benchmarks: the process end marks the main call)
//   Every class and method exists unless a word above says otherwise.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Record.h"
#include "windows/Jni.h"

using namespace wendle::jni;
using standin::behaviour;
using standin::behaviourValue;
using standin::record;

// The stand-in's own objects behind jobject and jmethodID.
struct wendle::jni::Object_ {
  enum Kind { Class, String, Array, Throwable } kind;
  std::string name;        // class name, or throwable class
  std::u16string text;     // string text, or throwable message
  std::vector<jobject> elements;
};
struct wendle::jni::MethodId_ {
  std::string className, name, signature;
};

namespace {

JNINativeInterface nativeTable;
JNIInvokeInterface invokeTable;
const JNINativeInterface* envPointer = &nativeTable;
const JNIInvokeInterface* vmPointer = &invokeTable;
jthrowable pending = nullptr;

std::u16string u16(const char* ascii) {
  std::u16string out;
  for (; *ascii; ++ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii)));
  return out;
}

jobject newObject(Object_::Kind kind, std::string name, std::u16string text = std::u16string()) {
  return new Object_{kind, std::move(name), std::move(text), {}};
}

void raise(const char* cls, const std::string& message) {
  pending = newObject(Object_::Throwable, cls, u16(message.c_str()));
}

// Records a call made while an exception is pending: the standard forbids most.
void checkPending(const char* function) {
  if (pending != nullptr) record(std::string("pending exception at ") + function);
}

std::string describe(jthrowable t) { return t->name + ": " + standin::utf8(t->text); }

template <size_t N>
void unexpected() {
  record("unexpected JNI call at slot " + std::to_string(N));
  ExitProcess(70);
}
template <size_t... I>
void fillTraps(void** slots, std::index_sequence<I...>) {
  ((slots[I] = reinterpret_cast<void*>(&unexpected<I>)), ...);
}

jint GetVersion(JNIEnv*) { return 0x00110000; }

jclass FindClass(JNIEnv*, const char* name) {
  checkPending("FindClass");
  record(std::string("FindClass ") + name);
  if (behaviourValue("no-class", name)) {
    raise("java.lang.NoClassDefFoundError", name);
    return nullptr;
  }
  return newObject(Object_::Class, name);
}

jint Throw(JNIEnv*, jthrowable t) {
  checkPending("Throw");
  pending = t;
  return JNI_OK;
}

jthrowable ExceptionOccurred(JNIEnv*) { return pending; }
jboolean ExceptionCheck(JNIEnv*) { return pending != nullptr ? JNI_TRUE : JNI_FALSE; }

void ExceptionDescribe(JNIEnv*) {
  record("ExceptionDescribe");
  if (pending == nullptr) return;
  standin::writeStd(true, "Exception in thread \"main\" " + describe(pending) +
                              "\n\tat StandIn.main(StandIn.java:1)\n");
}

void ExceptionClear(JNIEnv*) {
  record("ExceptionClear");
  pending = nullptr;
}

void DeleteLocalRef(JNIEnv*, jobject) {}

jclass GetObjectClass(JNIEnv*, jobject obj) {
  checkPending("GetObjectClass");
  return newObject(Object_::Class, obj->kind == Object_::String ? "java/lang/String" : obj->name);
}

jmethodID lookUp(const char* function, jclass cls, const char* name, const char* sig) {
  checkPending(function);
  record(std::string(function) + " " + cls->name + " " + name + " " + sig);
  if (behaviourValue("no-method", name)) {
    raise("java.lang.NoSuchMethodError", name);
    return nullptr;
  }
  return new MethodId_{cls->name, name, sig};
}

jmethodID GetMethodID(JNIEnv*, jclass cls, const char* name, const char* sig) {
  return lookUp("GetMethodID", cls, name, sig);
}
jmethodID GetStaticMethodID(JNIEnv*, jclass cls, const char* name, const char* sig) {
  return lookUp("GetStaticMethodID", cls, name, sig);
}

// The arguments of a call, read by the method's signature, as text.
std::string arguments(const std::string& signature, va_list args) {
  std::string out;
  size_t i = signature.find('(') + 1;
  while (i < signature.size() && signature[i] != ')') {
    char c = signature[i];
    if (!out.empty()) out += ' ';
    if (c == 'L' || c == '[') {
      while (signature[i] == '[') ++i;
      if (signature[i] == 'L') i = signature.find(';', i);
      jobject o = va_arg(args, jobject);
      if (o == nullptr) out += "null";
      else if (o->kind == Object_::String) out += "\"" + standin::utf8(o->text) + "\"";
      else out += "<object>";
    } else if (c == 'J') {
      out += std::to_string(va_arg(args, long long));
    } else if (c == 'F' || c == 'D') {
      out += std::to_string(va_arg(args, double));
    } else {
      out += std::to_string(va_arg(args, int));
    }
    ++i;
  }
  return out;
}

void recordCall(jmethodID m, va_list args) {
  std::string text = arguments(m->signature, args);
  record("call " + m->className + "." + m->name + (text.empty() ? "" : " " + text));
}

// main: records its array, then behaves as the words say.
void runMain(jobjectArray array) {
  if (behaviour("exit-in-main")) ExitProcess(0);
  if (array != nullptr) {
    for (size_t i = 0; i < array->elements.size(); ++i) {
      jobject s = array->elements[i];
      std::string text = s == nullptr ? std::string("null") : standin::utf8(s->text);
      record("arg " + std::to_string(i) + " " + text);
      if (behaviour("echo")) standin::writeStd(false, "main argument " + std::to_string(i) + ": " + text + "\n");
    }
  }
  if (behaviour("main-wait")) {
    record("main waiting " + std::to_string(GetCurrentProcessId()));
    wchar_t release[32768];
    DWORD n = GetEnvironmentVariableW(L"WENDLE_STANDIN_JVM_RELEASE", release, 32768);
    for (int i = 0; n > 0 && n < 32768 && i < 3000 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(20);
  }
  if (behaviour("main-stdin")) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    char c;
    DWORD got = 0;
    for (;;) {
      BOOL ok = ReadFile(in, &c, 1, &got, nullptr);
      if (!ok || got == 0) {
        record("stdin end");
        break;
      }
      if (c == '\r') continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      record("stdin " + line);
      if (line == "0") break;
      line.clear();
    }
  }
  if (behaviour("ignore-stop")) {
    record("stop ignored");
    Sleep(INFINITE);
  }
  if (behaviour("main-throws")) raise("java.lang.IllegalStateException", "thrown by the stand-in main");
}

void CallStaticVoidMethod(JNIEnv*, jclass, jmethodID m, ...) {
  checkPending("CallStaticVoidMethod");
  va_list args;
  va_start(args, m);
  va_list copy;
  va_copy(copy, args);
  recordCall(m, copy);
  va_end(copy);
  if (m->name == "main") runMain(va_arg(args, jobjectArray));
  va_end(args);
}

jboolean CallStaticBooleanMethod(JNIEnv*, jclass, jmethodID m, ...) {
  checkPending("CallStaticBooleanMethod");
  va_list args;
  va_start(args, m);
  recordCall(m, args);
  va_end(args);
  if (m->name == "firstRun") {
    if (behaviour("firstrun-throws")) {
      raise("java.lang.RuntimeException", "thrown by the stand-in firstRun");
      return JNI_FALSE;
    }
    return behaviour("firstrun-false") ? JNI_FALSE : JNI_TRUE;
  }
  return JNI_TRUE;
}

jobject CallObjectMethod(JNIEnv*, jobject obj, jmethodID m, ...) {
  // toString is the one instance call the launcher makes, on a pending
  // exception: a real VM allows it there, so no pending check here.
  record("call " + m->className + "." + m->name);
  if (m->name == "toString") {
    if (obj->kind == Object_::Throwable) return newObject(Object_::String, "", u16(describe(obj).c_str()));
    if (obj->kind == Object_::String) return obj;
  }
  return nullptr;
}

jstring NewString(JNIEnv*, const jchar* chars, jsize length) {
  checkPending("NewString");
  if (behaviour("null-string")) return nullptr;
  return newObject(Object_::String, "", std::u16string(chars, static_cast<size_t>(length)));
}

jsize GetStringLength(JNIEnv*, jstring s) { return static_cast<jsize>(s->text.size()); }

// Like a real VM, the characters are not terminated: a caller that relies on a
// terminator reads the '#' filler that follows them.
const jchar* GetStringChars(JNIEnv*, jstring s, jboolean* isCopy) {
  if (isCopy != nullptr) *isCopy = JNI_TRUE;
  jchar* copy = new jchar[s->text.size() + 8];
  std::memcpy(copy, s->text.data(), s->text.size() * sizeof(jchar));
  for (size_t i = s->text.size(); i < s->text.size() + 8; ++i) copy[i] = u'#';
  return copy;
}
void ReleaseStringChars(JNIEnv*, jstring, const jchar* chars) { delete[] chars; }

jstring NewStringUTF(JNIEnv*, const char* utf) {
  checkPending("NewStringUTF");
  record(std::string("NewStringUTF ") + utf);
  std::wstring wide;
  int n = MultiByteToWideChar(CP_UTF8, 0, utf, -1, nullptr, 0);
  if (n > 0) {
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf, -1, wide.data(), n);
    wide.pop_back();
  }
  return newObject(Object_::String, "", std::u16string(wide.begin(), wide.end()));
}

jsize GetArrayLength(JNIEnv*, jarray a) { return static_cast<jsize>(a->elements.size()); }

jobjectArray NewObjectArray(JNIEnv*, jsize length, jclass, jobject initial) {
  checkPending("NewObjectArray");
  record("NewObjectArray " + std::to_string(length));
  if (behaviour("null-array")) return nullptr;
  jobject a = newObject(Object_::Array, "");
  a->elements.assign(static_cast<size_t>(length), initial);
  return a;
}

jobject GetObjectArrayElement(JNIEnv*, jobjectArray a, jsize i) { return a->elements.at(static_cast<size_t>(i)); }

void SetObjectArrayElement(JNIEnv*, jobjectArray a, jsize i, jobject value) {
  checkPending("SetObjectArrayElement");
  if (i < 0 || static_cast<size_t>(i) >= a->elements.size()) {
    record("SetObjectArrayElement out of bounds " + std::to_string(i));
    ExitProcess(71);
  }
  a->elements[static_cast<size_t>(i)] = value;
}

jint DestroyJavaVM(JavaVM*) {
  record("DestroyJavaVM");
  return JNI_OK;
}

void buildTables() {
  fillTraps(reinterpret_cast<void**>(&nativeTable),
            std::make_index_sequence<sizeof(JNINativeInterface) / sizeof(void*)>());
  nativeTable.reserved0 = nativeTable.reserved1 = nativeTable.reserved2 = nativeTable.reserved3 = nullptr;
  nativeTable.GetVersion = GetVersion;
  nativeTable.FindClass = FindClass;
  nativeTable.Throw = Throw;
  nativeTable.ExceptionOccurred = ExceptionOccurred;
  nativeTable.ExceptionDescribe = ExceptionDescribe;
  nativeTable.ExceptionClear = ExceptionClear;
  nativeTable.ExceptionCheck = ExceptionCheck;
  nativeTable.DeleteLocalRef = DeleteLocalRef;
  nativeTable.GetObjectClass = GetObjectClass;
  nativeTable.GetMethodID = GetMethodID;
  nativeTable.CallObjectMethod = CallObjectMethod;
  nativeTable.GetStaticMethodID = GetStaticMethodID;
  nativeTable.CallStaticBooleanMethod = CallStaticBooleanMethod;
  nativeTable.CallStaticVoidMethod = CallStaticVoidMethod;
  nativeTable.NewString = NewString;
  nativeTable.GetStringLength = GetStringLength;
  nativeTable.GetStringChars = GetStringChars;
  nativeTable.ReleaseStringChars = ReleaseStringChars;
  nativeTable.NewStringUTF = NewStringUTF;
  nativeTable.GetArrayLength = GetArrayLength;
  nativeTable.NewObjectArray = NewObjectArray;
  nativeTable.GetObjectArrayElement = GetObjectArrayElement;
  nativeTable.SetObjectArrayElement = SetObjectArrayElement;

  fillTraps(reinterpret_cast<void**>(&invokeTable),
            std::make_index_sequence<sizeof(JNIInvokeInterface) / sizeof(void*)>());
  invokeTable.reserved0 = invokeTable.reserved1 = invokeTable.reserved2 = nullptr;
  invokeTable.DestroyJavaVM = DestroyJavaVM;
}

}  // namespace

extern "C" __declspec(dllexport) jint JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
  const auto* init = static_cast<const JavaVMInitArgs*>(args);
  char version[16];
  std::snprintf(version, sizeof version, "0x%x", static_cast<unsigned>(init->version));
  record(std::string("JNI_CreateJavaVM version=") + version + " nOptions=" + std::to_string(init->nOptions) +
         " ignoreUnrecognized=" + std::to_string(init->ignoreUnrecognized));
  bool echo = behaviour("echo");
  for (jint i = 0; i < init->nOptions; ++i) {
    std::string text = standin::utf8FromAnsi(init->options[i].optionString);
    record("option " + text);
    if (echo) standin::writeStd(false, "VM option: " + text + "\n");
  }
  if (behaviour("fail-create")) return JNI_ERR;
  buildTables();
  *vm = const_cast<JavaVM*>(&vmPointer);
  *env = const_cast<JNIEnv*>(&envPointer);
  return JNI_OK;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH * 4);
    record("loaded " + standin::utf8FromWide(path, static_cast<int>(n)));
  }
  return TRUE;
}
