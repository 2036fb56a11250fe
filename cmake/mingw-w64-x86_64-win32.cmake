# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 in its win32 thread
# model: the C++ runtime uses the system's own locks, so no winpthread is linked.
# The shipped launcher is built with it; GoogleTest needs the posix model
# (mingw-w64-x86_64.cmake), which the tests use.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
