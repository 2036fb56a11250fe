// The C++ runtime's error paths, as the launcher executable needs them (only
// the launcher links this file; tests keep the runtime's own).
//
// Nothing in the launcher catches an exception: thrown, each would reach the
// terminate handler (main.cpp), which aborts. So every such path aborts here
// directly. The library's versions construct the standard exception types
// with their message texts and need the whole exception machinery (unwinder,
// personality routine, type information), which makes up a sizeable part of
// a small executable: allocation itself is the usual global operator new
// (replaceable by the program), failing the same way, and the guards of
// function-local statics use a critical section (the library's throw on a
// recursive initialisation, which is undefined behaviour anyway).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void outOfMemory() { std::abort(); }

void* allocate(std::size_t size) {
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) outOfMemory();
  return p;
}

// One lock for every guarded initialisation; recursive, so that initialising
// one static may initialise another on the same thread.
CRITICAL_SECTION guardLock;
INIT_ONCE guardLockOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK initGuardLock(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&guardLock);
  return TRUE;
}

// A guard's first byte is set once the object is initialised (the compiler
// tests it before calling in); its second marks an initialisation under way.
uint8_t* guardBytes(int64_t* guard) { return reinterpret_cast<uint8_t*>(guard); }

}  // namespace

extern "C" int __cxa_guard_acquire(int64_t* guard) {
  if (__atomic_load_n(guardBytes(guard), __ATOMIC_ACQUIRE) != 0) return 0;
  InitOnceExecuteOnce(&guardLockOnce, initGuardLock, nullptr, nullptr);
  EnterCriticalSection(&guardLock);
  if (guardBytes(guard)[0] != 0) {
    LeaveCriticalSection(&guardLock);
    return 0;
  }
  if (guardBytes(guard)[1] != 0) std::abort();  // the object's own initialiser needs it
  guardBytes(guard)[1] = 1;
  return 1;  // the caller initialises, then releases (or aborts) the guard
}

extern "C" void __cxa_guard_release(int64_t* guard) {
  guardBytes(guard)[1] = 0;
  __atomic_store_n(guardBytes(guard), 1, __ATOMIC_RELEASE);
  LeaveCriticalSection(&guardLock);
}

extern "C" void __cxa_guard_abort(int64_t* guard) {
  guardBytes(guard)[1] = 0;
  LeaveCriticalSection(&guardLock);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }

namespace std {

[[noreturn]] void __throw_bad_alloc() { outOfMemory(); }
[[noreturn]] void __throw_bad_array_new_length() { outOfMemory(); }

[[noreturn]] void __throw_bad_exception() { abort(); }
[[noreturn]] void __throw_bad_cast() { abort(); }
[[noreturn]] void __throw_bad_typeid() { abort(); }
[[noreturn]] void __throw_bad_function_call() { abort(); }
[[noreturn]] void __throw_logic_error(const char*) { abort(); }
[[noreturn]] void __throw_domain_error(const char*) { abort(); }
[[noreturn]] void __throw_invalid_argument(const char*) { abort(); }
[[noreturn]] void __throw_length_error(const char*) { abort(); }
[[noreturn]] void __throw_out_of_range(const char*) { abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { abort(); }
[[noreturn]] void __throw_runtime_error(const char*) { abort(); }
[[noreturn]] void __throw_range_error(const char*) { abort(); }
[[noreturn]] void __throw_overflow_error(const char*) { abort(); }
[[noreturn]] void __throw_underflow_error(const char*) { abort(); }

}  // namespace std
