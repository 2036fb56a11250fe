# The launcher that ships (wendle.exe) and how it is built.
#
# It is copied into every application, so it is built for size: MinGW-w64's
# win32 thread model (no winpthread; the launcher uses the system's own locks
# and threads), C++20 (so that std::string and std::wstring members are
# instantiated where used instead of linking libstdc++'s prebuilt copies
# whole), no exception tables or RTTI of its own (nothing in it catches; an
# allocation failure still ends the process through the terminate handler),
# and link-time optimisation. GoogleTest needs the posix thread model, so the
# Windows build of the tests configures the launcher as a separate build
# (<build>/launcher, WENDLE_LAUNCHER_ONLY) with the win32 compiler; every
# scenario test runs that executable: WENDLE_LAUNCHER_EXE names it,
# WENDLE_LAUNCHER_DIR its folder.

option(WENDLE_LAUNCHER_ONLY "Build only the Windows launcher, as it ships" OFF)
option(WENDLE_LAUNCHER_LTO "Link-time optimisation for the shipped launcher" ON)

if(WENDLE_LAUNCHER_ONLY)
  if(NOT WIN32)
    message(FATAL_ERROR "WENDLE_LAUNCHER_ONLY builds the Windows launcher: use a MinGW toolchain file")
  endif()
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE MinSizeRel)
  endif()
  set(CMAKE_CXX_STANDARD 20)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions> $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  # No unwind tables for our own functions (about 10 KiB of .pdata and .xdata).
  # Nothing unwinds through them: the launcher raises and catches no exception,
  # and the virtual machine handles its own faults with a vectored handler and
  # __except frames inside jvm.dll, below the launcher's frames. A fault that
  # does reach them ends the process as it would with the tables; only a crash
  # dump's stack through the launcher's frames is poorer. Applied at the link
  # too, where link-time optimisation generates the code.
  set(_no_unwind -fno-asynchronous-unwind-tables -fno-unwind-tables)
  add_compile_options(${_no_unwind})
  add_link_options(${_no_unwind})
  # GCC's smallest code: the launcher's hot path is system calls, not arithmetic.
  string(REPLACE "-Os" "-Oz" CMAKE_C_FLAGS_MINSIZEREL "${CMAKE_C_FLAGS_MINSIZEREL}")
  string(REPLACE "-Os" "-Oz" CMAKE_CXX_FLAGS_MINSIZEREL "${CMAKE_CXX_FLAGS_MINSIZEREL}")
  if(WENDLE_LAUNCHER_LTO AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    # One partition: MinGW-w64's GCC 12 fails with an internal compiler error
    # (binds_to_current_def_p) when the program is split, and one unit is smallest.
    add_link_options(-flto-partition=one)
  endif()
  if(WENDLE_LAUNCHER_BIN_DIR)
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${WENDLE_LAUNCHER_BIN_DIR})
  endif()
  # user32 serves only an error's message box and the raising of another
  # instance's windows, yet loading it (with gdi32, win32u, imm32...) at every
  # start costs more than the whole start of an empty program under Wine. A
  # delay-load import library, made from the toolchain's own, loads it on the
  # first call instead. src/CMakeLists.txt links WENDLE_USER32_LIBS.
  find_program(WENDLE_DLLTOOL NAMES x86_64-w64-mingw32-dlltool)
  find_file(WENDLE_USER32_IMPORTS libuser32.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH)
  if(WENDLE_DLLTOOL AND CMAKE_NM AND WENDLE_USER32_IMPORTS)
    set(_lib ${CMAKE_BINARY_DIR}/libuser32-delay.a)
    execute_process(COMMAND ${CMAKE_NM} ${WENDLE_USER32_IMPORTS} OUTPUT_VARIABLE _symbols ERROR_QUIET)
    string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" _names "${_symbols}")
    list(TRANSFORM _names REPLACE " I __imp_" "")
    list(REMOVE_DUPLICATES _names)
    list(JOIN _names "\n" _exports)
    file(WRITE ${CMAKE_BINARY_DIR}/user32-delay.def "LIBRARY user32.dll\nEXPORTS\n${_exports}\n")
    execute_process(COMMAND ${WENDLE_DLLTOOL} --input-def ${CMAKE_BINARY_DIR}/user32-delay.def
                            --output-delaylib ${_lib} --dllname user32.dll
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(_rc EQUAL 0 AND EXISTS ${_lib})
      set(WENDLE_USER32_LIBS ${_lib} user32)
    endif()
  endif()
  if(NOT WENDLE_USER32_LIBS)
    message(WARNING "no delay-load import library for user32: the launcher loads it at every start")
  endif()
  return()
endif()

set(WENDLE_SEPARATE_LAUNCHER OFF)
if(WIN32)
  find_program(WENDLE_WIN32_CXX x86_64-w64-mingw32-g++-win32)
  if(WENDLE_WIN32_CXX)
    set(WENDLE_SEPARATE_LAUNCHER ON)
  else()
    message(WARNING "x86_64-w64-mingw32-g++-win32 not found: wendle.exe is built with the posix thread model "
                    "and the test build's flags, not as it ships (install g++-mingw-w64-x86-64-win32)")
  endif()
endif()

# Builds wendle.exe in <build>/launcher into <build>/bin. The target `wendle`
# stands for it; WENDLE_LAUNCHER_EXE is its path.
function(wendle_add_separate_launcher)
  include(ExternalProject)
  # Built for size unless a debug build is asked for.
  set(_type MinSizeRel)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(_type Debug)
  endif()
  set(_args
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64-win32.cmake
    -DCMAKE_BUILD_TYPE=${_type}
    -DWENDLE_LAUNCHER_ONLY=ON
    -DWENDLE_LAUNCHER_LTO=${WENDLE_LAUNCHER_LTO}
    -DWENDLE_LAUNCHER_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    -DWENDLE_WERROR=${WENDLE_WERROR})
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER)
      list(APPEND _args -DCMAKE_${lang}_COMPILER_LAUNCHER=${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
  ExternalProject_Add(wendle_launcher
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/launcher
    CMAKE_ARGS ${_args}
    INSTALL_COMMAND ""
    # Its own build decides what is out of date.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/wendle.exe)
  add_custom_target(wendle DEPENDS wendle_launcher)
endfunction()

# The target `wendle` may not be an executable target: name the launcher by
# these, never by $<TARGET_FILE:wendle>.
if(WENDLE_SEPARATE_LAUNCHER)
  set(WENDLE_LAUNCHER_EXE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/wendle.exe)
  set(WENDLE_LAUNCHER_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
  set(WENDLE_LAUNCHER_EXE $<TARGET_FILE:wendle>)
  set(WENDLE_LAUNCHER_DIR $<TARGET_FILE_DIR:wendle>)
endif()
