/*
 * Runs the Java application inside the launcher process through the invocation interface. runJvm
 * sets the order: createJvm builds the VM options into file-scope records that the VM keeps
 * pointers to, calls the resolved entry and stores javaVm and jniEnv. Then come the optional
 * splash call, the helper library for the 'i' flavour, and invokeMain, which for that flavour runs
 * the first-run check before building the UTF-16 argument array and calling the launcher class's
 * static main. After each call into Java, describeJavaException logs and clears any pending
 * exception before the next call, and failures that need a message of their own return to the
 * caller in a LaunchFailure.
 */
#include "windows/JavaVMLauncher.h"

#include "base/ConfigKeys.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ProcessState.h"
#include "payload/ConfigStore.h"
#include "windows/Expansion.h"

namespace wendle {

// Null until createJvm gets JNI_OK; every function below that calls into Java reads jniEnv, so
// none of them may run before a successful creation.
jni::JavaVM* javaVm = nullptr;
jni::JNIEnv* jniEnv = nullptr;

namespace {

using namespace jni;

const char* const kWendleLauncherClass = "com.wendle.runtime.WinLauncher";
const char* const kStrandixLauncherClass = "com.strandix.runtime.launcher.WinLauncher";
const char* const kSplashClass = "com/wendle/runtime/WinLauncher";
const char* const kSplashMethod = "initAwtSplashConfig";
const char* const kSplashSignature =
    "(ZZLjava/lang/String;IILjava/lang/String;IILjava/lang/String;IILjava/lang/String;II)V";
const char* const kFirstRunClass = "com/strandix/runtime/launcher/FirstRun";
const char* const kCommonClass = "com/strandix/runtime/installer/platform/win32/Common";
const char* const kMainSignature = "([Ljava/lang/String;)V";

// Handed to the VM and kept for the life of the process.
VmOptionList vmOptions;
// Each record points into a string held by vmOptions.options, so that list must not change once
// the records are built; both live at file scope because vmInitArgs hands their addresses to the
// VM.
std::vector<JavaVMOption> vmOptionRecords;
JavaVMInitArgs vmInitArgs;

// A wide path setting for the main arguments: expanded; absolute unless it
// begins with "$" (a reference for the Java side).
std::wstring redirectPath(LaunchSystem& system, int32_t flagKey, int32_t pathKey) {
  // A cleared flag still yields an entry, an empty one, so the later positions of the main
  // argument array keep their meaning.
  if (getConfigInt(flagKey) == 0) return std::wstring();
  std::wstring path = getConfigWideString(pathKey, kTextBufferSize);
  system.expandWide(path, false, kExpansionLimit);
  // A leading "$" is left for the Java side to resolve, so such a path is returned expanded but
  // not made absolute; any other path goes through fullPathW.
  if (!path.empty() && path[0] == L'$') return path;
  return system.fullPathW(path);
}

// A failed class or method lookup leaves an exception pending; where the
// launch goes on it must not be mistaken for one thrown by main later.
void clearLookupFailure() {
  // ExceptionCheck only reports the pending state and, unlike ExceptionOccurred, creates no local
  // reference to release.
  if ((*jniEnv)->ExceptionCheck(jniEnv)) (*jniEnv)->ExceptionClear(jniEnv);
}

// The runtime's home as a plain path: the recorded home less its "\bin\.."
// (cut as wide text, so that no trail byte passes for a backslash).
std::wstring plainRuntimeHome(LaunchSystem& system) {
  std::wstring home;
  // If toWide fails, widenBytes gives the wide form instead, so the function always has a text to
  // cut.
  if (!system.toWide(jvmHome, home)) home = widenBytes(jvmHome);
  // "C:\jre\bin\.." loses "\.." to give "C:\jre\bin", then is cut at its last backslash to
  // "C:\jre"; for "C:\bin\.." that backslash sits at index 2 after "C:", so the result is "C:\"
  // rather than "C:".
  if (home.size() >= 3 && home.compare(home.size() - 3, 3, L"\\..") == 0) {
    home.resize(home.size() - 3);
    size_t slash = home.rfind(L'\\');
    // A drive's root keeps its backslash.
    if (slash != std::wstring::npos) home.resize(slash == 2 && home[1] == L':' ? 3 : slash);
  }
  while (home.size() > 3 && home.back() == L'\\') home.pop_back();
  return home;
}

// Replaces only the first occurrence, and the fixed length 3 matches the "{0}" and "{1}"
// placeholders, so only three-character placeholders can be used here.
void replaceFirst(std::wstring& text, const wchar_t* placeholder, const std::wstring& value) {
  size_t at = text.find(placeholder);
  if (at != std::wstring::npos) text.replace(at, 3, value);
}

}  // namespace

std::wstring vmNotCreatedText(LaunchSystem& system, int32_t code) {
  // The built-in text takes the same two substitutions: {0} gets the runtime home without
  // "\bin\.." and {1} the decimal code, so a return of -1 appears as "-1".
  std::wstring text = getMessage(keys::kMsgVmNotCreated);
  if (text.empty()) text = widenBytes(keys::kDefaultVmNotCreated);
  replaceFirst(text, L"{0}", plainRuntimeHome(system));
  replaceFirst(text, L"{1}", formatW(L"%d", static_cast<int>(code)));
  return text;
}

std::vector<std::string> launchSystemProperties(const LaunchPropertyInputs& in) {
  std::vector<std::string> p;
  // Properties reach the VM in push order; conditional ones are left out entirely rather than
  // pushed empty.
  if (!in.semaphoreName.empty()) p.push_back("-Dwendle.semaphoreName=" + in.semaphoreName);
  if (flavourLetter == 'i') p.push_back("-Dwendle.isStrandix=true");
  if (isServiceProcess) p.push_back("-Dwendle.isService=true");
  p.push_back("-Dwendle.moduleName=" + in.modulePath);
  p.push_back("-Dsun.java.command=" + in.modulePath);
  p.push_back("-Dwendle.tempDir=" + extractionDir);
  p.push_back(formatA("-Dwendle.unextractedPosition=%u", static_cast<unsigned>(unextractedPosition)));
  p.push_back("-Djava.library.path=" + in.path);
  // The console code page is passed only when MANPATH is not set; code page 850 gives
  // "-Dwendle.consoleCodepage=cp850".
  if (!in.manpathSet) p.push_back(formatA("-Dwendle.consoleCodepage=cp%u", in.consoleCodepage));
  return p;
}

std::u16string toUtf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    uint32_t v = static_cast<uint32_t>(c);
    // With a 16-bit wchar_t this test is always false and each unit is copied as is. With a 32-bit
    // one, U+1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD800+0x3D=0xD83D and the
    // low unit 0xDC00+0x200=0xDE00.
    if (sizeof(wchar_t) == 4 && v > 0xFFFF && v <= 0x10FFFF) {
      v -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(v));
    }
  }
  return out;
}

std::vector<std::u16string> buildMainArguments(LaunchSystem& system, const ArgumentVector& arguments) {
  std::vector<std::wstring> a;
  // The first five entries sit at fixed positions: the launcher kind as "true" or "false", the
  // main class, the stdout path, the stderr path and the append flag. After them come argument 0
  // when present, the configured program arguments, and the remaining command-line arguments.
  a.push_back(getConfigInt(keys::kLauncherKind) == 1 ? L"true" : L"false");
  a.push_back(getConfigWideString(keys::kMainClass, kTextBufferSize));
  a.push_back(redirectPath(system, keys::kRedirectStdout, keys::kStdoutFile));
  a.push_back(redirectPath(system, keys::kRedirectStderr, keys::kStderrFile));
  a.push_back(getConfigInt(keys::kAppendRedirect) != 0 ? L"true" : L"false");
  if (!arguments.empty()) a.push_back(arguments[0]);
  // The configured line is read and expanded under the 2000-character argument limit, and only
  // then split, so expanded values are split like typed text.
  std::wstring line = getConfigWideString(keys::kProgramArguments, static_cast<int32_t>(kArgumentLineLimit));
  system.expandWide(line, false, kArgumentLineLimit);
  ArgumentVector configured;
  splitCommandLine(line, configured);
  for (const std::wstring& arg : configured.items()) a.push_back(arg);
  bool javaOptions = getConfigInt(keys::kJavaOptionArguments) != 0;
  // Starts at 1 because argument 0 is already in place; "-J" arguments are dropped only when the
  // Java-option setting is on, while those starting with kFormatAsDefault are always dropped.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (javaOptions && startsWith(arguments[i], L"-J")) continue;
    if (startsWith(arguments[i], kFormatAsDefault)) continue;
    a.push_back(arguments[i]);
  }
  std::vector<std::u16string> out;
  for (const std::wstring& s : a) out.push_back(toUtf16(s));
  return out;
}

std::string launcherClassName() {
  // "com.wendle.runtime.WinLauncher" becomes "com/wendle/runtime/WinLauncher", the slash form that
  // FindClass takes.
  std::string name = flavourLetter == 'i' ? kStrandixLauncherClass : kWendleLauncherClass;
  for (char& c : name)
    if (c == '.') c = '/';
  return name;
}

bool createJvm(LaunchSystem& system, CreateJavaVMFunction entry, const std::vector<std::string>& properties,
               const ArgumentVector& arguments, std::optional<LaunchFailure>& failure) {
  // Clearing first keeps a repeated call from appending to the options of the previous one.
  vmOptions.options.clear();
  failure = assembleVmOptions(system, properties, arguments, vmOptions);
  if (failure) return false;
  vmOptionRecords.clear();
  // Each record borrows its string's buffer through data(), so the records are valid only while
  // vmOptions.options is neither modified nor reallocated.
  for (std::string& option : vmOptions.options) vmOptionRecords.push_back(JavaVMOption{option.data(), nullptr});
  vmInitArgs.version = JNI_VERSION_1_2;
  vmInitArgs.nOptions = static_cast<jint>(vmOptionRecords.size());
  vmInitArgs.options = vmOptionRecords.data();
  // Under the JNI standard, options the VM does not know are ignored instead of making creation
  // fail.
  vmInitArgs.ignoreUnrecognized = JNI_TRUE;
  logMessage("Creating JVM");
  // A null entry returns false with failure unset, so runJvm logs its generic message.
  if (entry == nullptr) return false;
  void* vm = nullptr;
  void* env = nullptr;
  jint created = entry(&vm, &env, &vmInitArgs);
  if (created != JNI_OK) {
    logError("JNI_CreateJavaVM returned %d", static_cast<int>(created));
    // Message id 0 together with a ready text carries the formatted error itself, as the assertion
    // failures in invokeMain do.
    failure = LaunchFailure{0, std::nullopt, vmNotCreatedText(system, created)};
    logError("could not initialize JVM");
    return false;
  }
  javaVm = static_cast<JavaVM*>(vm);
  jniEnv = static_cast<JNIEnv*>(env);
  return true;
}

bool describeJavaException(bool printTrace, std::wstring* thrown) {
  JNIEnv* env = jniEnv;
  // ExceptionOccurred returns a local reference, which is released once the exception has been
  // handled below.
  jthrowable exception = (*env)->ExceptionOccurred(env);
  if (exception == nullptr) return true;
  logError("an exception occurred");
  // The standard allows no other call while an exception is pending: take it
  // off, ask for its text, and raise it again for the trace.
  (*env)->ExceptionClear(env);
  // Looking up toString on Object still runs the throwable's own override through virtual
  // dispatch, giving its class name and message.
  jclass object = (*env)->FindClass(env, "java/lang/Object");
  jmethodID toString = object ? (*env)->GetMethodID(env, object, "toString", "()Ljava/lang/String;") : nullptr;
  jstring text = toString ? static_cast<jstring>((*env)->CallObjectMethod(env, exception, toString)) : nullptr;
  if (text != nullptr && !(*env)->ExceptionCheck(env)) {
    jsize length = (*env)->GetStringLength(env, text);
    const jchar* chars = (*env)->GetStringChars(env, text, nullptr);
    if (chars != nullptr) {
      std::wstring line(chars, chars + length);  // not terminated: the length counts
      (*env)->ReleaseStringChars(env, text, chars);
      logError("%s", line.c_str());
      if (thrown != nullptr) *thrown = line;
    }
  }
  if ((*env)->ExceptionCheck(env)) (*env)->ExceptionClear(env);  // from toString itself
  if (text != nullptr) (*env)->DeleteLocalRef(env, text);
  if (object != nullptr) (*env)->DeleteLocalRef(env, object);
  // Throw raises the same object again only so that ExceptionDescribe can print its trace; it is
  // cleared right after, so on every path the function leaves no exception pending and returns
  // false.
  if (printTrace) {
    (*env)->Throw(env, exception);
    (*env)->ExceptionDescribe(env);
  }
  (*env)->ExceptionClear(env);
  (*env)->DeleteLocalRef(env, exception);
  return false;
}

void passSplashSettings() {
  JNIEnv* env = jniEnv;
  jclass cls = (*env)->FindClass(env, kSplashClass);
  // A failed lookup is logged and cleared and the launch goes on without splash settings.
  if (cls == nullptr) {
    logError("could not find main class for splash properties");
    clearLookupFailure();
    return;
  }
  jmethodID method = (*env)->GetStaticMethodID(env, cls, kSplashMethod, kSplashSignature);
  if (method == nullptr) {
    logError("could not find method for splash properties");
    clearLookupFailure();
    return;
  }
  // Each text is read with a 2000-character limit and passed as modified UTF-8; the arguments
  // follow kSplashSignature in order, with the boolean and int values promoted to int for the
  // variadic call.
  jstring s3 = (*env)->NewStringUTF(env, getConfigString(keys::kSplashArg3, 2000).c_str());
  jstring s6 = (*env)->NewStringUTF(env, getConfigString(keys::kSplashArg6, 2000).c_str());
  jstring s9 = (*env)->NewStringUTF(env, getConfigString(keys::kSplashArg9, 2000).c_str());
  jstring s12 = (*env)->NewStringUTF(env, getConfigString(keys::kSplashArg12, 2000).c_str());
  (*env)->CallStaticVoidMethod(env, cls, method, static_cast<int>(JNI_TRUE), getConfigInt(keys::kSplashArg2), s3,
                               getConfigInt(keys::kSplashArg4), getConfigInt(keys::kSplashArg5), s6,
                               getConfigInt(keys::kSplashArg7), getConfigInt(keys::kSplashArg8), s9,
                               getConfigInt(keys::kSplashArg10), getConfigInt(keys::kSplashArg11), s12,
                               getConfigInt(keys::kSplashArg13), getConfigInt(keys::kSplashArg14));
  // The standard wants an exception check after every call into Java; one left
  // pending here would otherwise be reported as thrown by main.
  describeJavaException(true);
  (*env)->DeleteLocalRef(env, s3);
  (*env)->DeleteLocalRef(env, s6);
  (*env)->DeleteLocalRef(env, s9);
  (*env)->DeleteLocalRef(env, s12);
}

bool callInitFromLauncher(bool flag) {
  JNIEnv* env = jniEnv;
  jclass cls = (*env)->FindClass(env, kCommonClass);
  if (cls == nullptr) {
    logError("did not find com/strandix/runtime/installer/platform/win32/Common");
    clearLookupFailure();
    return false;
  }
  bool called = false;
  jmethodID method = (*env)->GetStaticMethodID(env, cls, "initFromLauncher", "(Z)V");
  if (method != nullptr) {
    (*env)->CallStaticVoidMethod(env, cls, method, static_cast<int>(flag ? JNI_TRUE : JNI_FALSE));
    // called becomes true once the method has run, even if it threw; the exception is only logged
    // and cleared.
    describeJavaException(true);
    called = true;
  } else {
    logError("did not find initMethod");
    clearLookupFailure();
  }
  (*env)->DeleteLocalRef(env, cls);
  return called;
}

bool checkFirstRun(LaunchSystem& system, std::optional<LaunchFailure>& failure) {
  // The marker is ".strandix\firstrun" under the absolute installation directory; when it is
  // absent the launch goes on without any call into Java.
  std::string marker = system.fullPath(getConfigString(keys::kInstallationDirectory, 2000)) + "\\.strandix\\firstrun";
  if (!system.fileExists(marker)) return true;
  JNIEnv* env = jniEnv;
  jclass cls = (*env)->FindClass(env, kFirstRunClass);
  if (cls == nullptr) {
    // The codes "14" and "15" tell a missing class apart from a missing method in the same
    // fatal-error message.
    failure = LaunchFailure{keys::kMsgFatalError, std::string("14"), {}};
    return false;
  }
  jmethodID method = (*env)->GetStaticMethodID(env, cls, "firstRun", "()Z");
  if (method == nullptr) {
    failure = LaunchFailure{keys::kMsgFatalError, std::string("15"), {}};
    return false;
  }
  jboolean goOn = (*env)->CallStaticBooleanMethod(env, cls, method);
  // An exception returns false with failure unset, which invokeMain treats the same as firstRun
  // returning false.
  if (!describeJavaException(true)) return false;
  return goOn != JNI_FALSE;
}

bool invokeMain(LaunchSystem& system, const ArgumentVector& arguments, std::optional<LaunchFailure>& failure) {
  // Only a set failure counts as an error; when checkFirstRun just declines, main is skipped and
  // invokeMain still reports success.
  if (flavourLetter == 'i' && !checkFirstRun(system, failure)) {
    if (failure) return false;
    logMessage("checkFirstRun stopped further execution");
    return true;
  }
  JNIEnv* env = jniEnv;
  std::string className = launcherClassName();
  logMessage("main class: %S", className.c_str());
  jclass cls = (*env)->FindClass(env, className.c_str());
  if (cls == nullptr) {
    logError("could not find main class");
    failure = LaunchFailure{keys::kMsgMainClassMissing, std::nullopt, {}};
    return false;
  }
  jmethodID main = (*env)->GetStaticMethodID(env, cls, "main", kMainSignature);
  if (main == nullptr) {
    logError("could not find main method");
    failure = LaunchFailure{keys::kMsgMainMethodMissing, std::nullopt, {}};
    return false;
  }
  // The arguments are built only after the class and main have been found, so a lookup failure
  // skips the configuration reads and expansion.
  std::vector<std::u16string> params = buildMainArguments(system, arguments);
  logMessage("param count: %d", static_cast<int>(params.size()));
  jclass stringClass = (*env)->FindClass(env, "java/lang/String");
  // The array starts with null elements and is filled one by one; NewString takes an explicit
  // length, so the UTF-16 texts need no terminator.
  jobjectArray paramArray =
      stringClass ? (*env)->NewObjectArray(env, static_cast<jsize>(params.size()), stringClass, nullptr) : nullptr;
  if (paramArray == nullptr) {
    failure = LaunchFailure{0, std::nullopt, L"Assertion failed: paramArray, file JavaVMLauncher"};
    return false;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    std::wstring text(params[i].begin(), params[i].end());
    logMessage("param %d: %s", static_cast<int>(i), text.c_str());
    jstring jstr = (*env)->NewString(env, params[i].data(), static_cast<jsize>(params[i].size()));
    if (jstr == nullptr) {
      failure = LaunchFailure{0, std::nullopt, L"Assertion failed: jstr, file JavaVMLauncher"};
      return false;
    }
    (*env)->SetObjectArrayElement(env, paramArray, static_cast<jsize>(i), jstr);
    (*env)->DeleteLocalRef(env, jstr);
  }
  logMessage("calling main");
  (*env)->CallStaticVoidMethod(env, cls, main, paramArray);
  logMessage("main returned");
  // This default stays when the exception's text could not be obtained.
  std::wstring thrown = L"an exception";
  if (describeJavaException(true, &thrown)) return true;
  reportServiceFailure(L"The application's main method ended with " + thrown);
  // Returns with failure unset, so runJvm logs "could not call main" and the caller decides how to
  // end.
  return false;
}

bool runJvm(LaunchSystem& system, CreateJavaVMFunction entry, const std::vector<std::string>& properties,
            const ArgumentVector& arguments, bool destroyAfterMain, std::optional<LaunchFailure>& failure) {
  if (!createJvm(system, entry, properties, arguments, failure)) {
    if (!failure) logError("could not initialize JVM");
    return false;
  }
  logMessage("JVM created");
  // Called right after creation, before the first call into Java.
  system.vmCreated();
  // The splash call needs both settings to be nonzero.
  if (getConfigInt(keys::kSplashEnabled) != 0 && getConfigInt(keys::kSplashCall) != 0) passSplashSettings();
  if (flavourLetter == 'i') system.loadHelperLibrary(jniEnv);
  if (!invokeMain(system, arguments, failure)) {
    if (!failure) logError("could not call main");
    return false;
  }
  // Without destroyAfterMain the VM is left alive and runJvm returns as soon as main returns.
  if (destroyAfterMain) {
    logMessage("dest JVM");
    (*javaVm)->DestroyJavaVM(javaVm);
  }
  logMessage("launch done");
  return true;
}

}  // namespace wendle
