// Our declarations of the Java invocation interface and of the part of the
// native interface the launcher uses, written from the published JNI standard:
// the types, the JavaVMInitArgs record and the two function tables with every
// entry at its standard index. Entries we never call are kept as untyped slots
// so that the offsets of the named ones stay right; the static_asserts below pin
// each named entry to its index, and the native test against a real JVM checks
// the whole arrangement.
//
// UTF-16 text is jchar (char16_t), 16 bits on every platform; wchar_t is not used
// here because it is 32 bits on Linux.
//
// x86-64 has one calling convention on Windows and one on Linux, and the
// standard's JNICALL is the platform default there, so no attribute is needed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wendle::jni {

using jint = int32_t;
using jlong = int64_t;
using jbyte = int8_t;
using jboolean = uint8_t;
using jchar = char16_t;
using jshort = int16_t;
using jfloat = float;
using jdouble = double;
using jsize = jint;

struct Object_;
using jobject = Object_*;
using jclass = jobject;
using jstring = jobject;
using jthrowable = jobject;
using jarray = jobject;
using jobjectArray = jobject;

struct MethodId_;
using jmethodID = MethodId_*;

constexpr jboolean JNI_FALSE = 0;
constexpr jboolean JNI_TRUE = 1;
constexpr jint JNI_OK = 0;
constexpr jint JNI_ERR = -1;
constexpr jint JNI_VERSION_1_2 = 0x00010002;

struct JNINativeInterface;
struct JNIInvokeInterface;
// A JNIEnv* points at a pointer to the native interface table; a JavaVM* at a
// pointer to the invocation interface table.
using JNIEnv = const JNINativeInterface*;
using JavaVM = const JNIInvokeInterface*;

struct JavaVMOption {
  char* optionString;
  void* extraInfo;
};

struct JavaVMInitArgs {
  jint version;
  jint nOptions;
  JavaVMOption* options;
  jboolean ignoreUnrecognized;
};

struct JNINativeInterface {
  void* reserved0;
  void* reserved1;
  void* reserved2;
  void* reserved3;
  jint (*GetVersion)(JNIEnv* env);                                             // 4
  void* slot5;                                                                 // DefineClass
  jclass (*FindClass)(JNIEnv* env, const char* name);                          // 6
  void* slots7to12[6];
  jint (*Throw)(JNIEnv* env, jthrowable obj);                                  // 13
  void* slot14;                                                                // ThrowNew
  jthrowable (*ExceptionOccurred)(JNIEnv* env);                                // 15
  void (*ExceptionDescribe)(JNIEnv* env);                                      // 16
  void (*ExceptionClear)(JNIEnv* env);                                         // 17
  void* slots18to22[5];
  void (*DeleteLocalRef)(JNIEnv* env, jobject ref);                            // 23
  void* slots24to30[7];
  jclass (*GetObjectClass)(JNIEnv* env, jobject obj);                          // 31
  void* slot32;                                                                // IsInstanceOf
  jmethodID (*GetMethodID)(JNIEnv* env, jclass cls, const char* name, const char* sig);  // 33
  jobject (*CallObjectMethod)(JNIEnv* env, jobject obj, jmethodID m, ...);     // 34
  void* slots35to112[78];
  jmethodID (*GetStaticMethodID)(JNIEnv* env, jclass cls, const char* name, const char* sig);  // 113
  void* slots114to116[3];
  jboolean (*CallStaticBooleanMethod)(JNIEnv* env, jclass cls, jmethodID m, ...);  // 117
  void* slots118to140[23];
  void (*CallStaticVoidMethod)(JNIEnv* env, jclass cls, jmethodID m, ...);     // 141
  void* slots142to162[21];
  jstring (*NewString)(JNIEnv* env, const jchar* chars, jsize length);         // 163
  jsize (*GetStringLength)(JNIEnv* env, jstring s);                            // 164
  const jchar* (*GetStringChars)(JNIEnv* env, jstring s, jboolean* isCopy);    // 165
  void (*ReleaseStringChars)(JNIEnv* env, jstring s, const jchar* chars);      // 166
  jstring (*NewStringUTF)(JNIEnv* env, const char* utf);                       // 167
  jsize (*GetStringUTFLength)(JNIEnv* env, jstring s);                         // 168
  const char* (*GetStringUTFChars)(JNIEnv* env, jstring s, jboolean* isCopy);  // 169
  void (*ReleaseStringUTFChars)(JNIEnv* env, jstring s, const char* chars);    // 170
  jsize (*GetArrayLength)(JNIEnv* env, jarray array);                          // 171
  jobjectArray (*NewObjectArray)(JNIEnv* env, jsize length, jclass elementClass, jobject initial);  // 172
  jobject (*GetObjectArrayElement)(JNIEnv* env, jobjectArray array, jsize index);  // 173
  void (*SetObjectArrayElement)(JNIEnv* env, jobjectArray array, jsize index, jobject value);  // 174
  void* slots175to227[53];
  jboolean (*ExceptionCheck)(JNIEnv* env);                                     // 228
};

struct JNIInvokeInterface {
  void* reserved0;
  void* reserved1;
  void* reserved2;
  jint (*DestroyJavaVM)(JavaVM* vm);                                           // 3
  jint (*AttachCurrentThread)(JavaVM* vm, void** env, void* args);             // 4
  jint (*DetachCurrentThread)(JavaVM* vm);                                     // 5
  jint (*GetEnv)(JavaVM* vm, void** env, jint version);                        // 6
};

// Every named entry at its standard index (pointer-sized slots).
#define WENDLE_JNI_SLOT(table, member, index) \
  static_assert(offsetof(table, member) == (index) * sizeof(void*), #member " is not at its index")
WENDLE_JNI_SLOT(JNINativeInterface, GetVersion, 4);
WENDLE_JNI_SLOT(JNINativeInterface, FindClass, 6);
WENDLE_JNI_SLOT(JNINativeInterface, Throw, 13);
WENDLE_JNI_SLOT(JNINativeInterface, ExceptionOccurred, 15);
WENDLE_JNI_SLOT(JNINativeInterface, ExceptionDescribe, 16);
WENDLE_JNI_SLOT(JNINativeInterface, ExceptionClear, 17);
WENDLE_JNI_SLOT(JNINativeInterface, DeleteLocalRef, 23);
WENDLE_JNI_SLOT(JNINativeInterface, GetObjectClass, 31);
WENDLE_JNI_SLOT(JNINativeInterface, GetMethodID, 33);
WENDLE_JNI_SLOT(JNINativeInterface, CallObjectMethod, 34);
WENDLE_JNI_SLOT(JNINativeInterface, GetStaticMethodID, 113);
WENDLE_JNI_SLOT(JNINativeInterface, CallStaticBooleanMethod, 117);
WENDLE_JNI_SLOT(JNINativeInterface, CallStaticVoidMethod, 141);
WENDLE_JNI_SLOT(JNINativeInterface, NewString, 163);
WENDLE_JNI_SLOT(JNINativeInterface, GetStringLength, 164);
WENDLE_JNI_SLOT(JNINativeInterface, GetStringChars, 165);
WENDLE_JNI_SLOT(JNINativeInterface, ReleaseStringChars, 166);
WENDLE_JNI_SLOT(JNINativeInterface, NewStringUTF, 167);
WENDLE_JNI_SLOT(JNINativeInterface, GetStringUTFChars, 169);
WENDLE_JNI_SLOT(JNINativeInterface, ReleaseStringUTFChars, 170);
WENDLE_JNI_SLOT(JNINativeInterface, GetArrayLength, 171);
WENDLE_JNI_SLOT(JNINativeInterface, NewObjectArray, 172);
WENDLE_JNI_SLOT(JNINativeInterface, GetObjectArrayElement, 173);
WENDLE_JNI_SLOT(JNINativeInterface, SetObjectArrayElement, 174);
WENDLE_JNI_SLOT(JNINativeInterface, ExceptionCheck, 228);
WENDLE_JNI_SLOT(JNIInvokeInterface, DestroyJavaVM, 3);
WENDLE_JNI_SLOT(JNIInvokeInterface, GetEnv, 6);
#undef WENDLE_JNI_SLOT

static_assert(sizeof(jchar) == 2, "jchar is UTF-16");
static_assert(offsetof(JavaVMInitArgs, options) == 8 && offsetof(JavaVMInitArgs, ignoreUnrecognized) == 16,
              "JavaVMInitArgs layout");
static_assert(sizeof(JavaVMOption) == 16, "JavaVMOption layout");

}  // namespace wendle::jni
