# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, the
# variant with POSIX threads (std::thread, std::mutex and std::call_once need
# it). Libraries built for Windows live under NUOBOBO_WINDOWS_PREFIX (Qt, ICU
# and the staged header-only libraries of scripts/build-windows); nothing is
# ever taken from the Linux system folders.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_nuobobo_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_nuobobo_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_nuobobo_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_nuobobo_triple}-windres)
set(CMAKE_AR ${_nuobobo_triple}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${_nuobobo_triple}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# try_compile projects read this file again; hand them the prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUOBOBO_WINDOWS_PREFIX)
if(NOT NUOBOBO_WINDOWS_PREFIX AND DEFINED ENV{NUOBOBO_WINDOWS_PREFIX})
  set(NUOBOBO_WINDOWS_PREFIX "$ENV{NUOBOBO_WINDOWS_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_nuobobo_triple})
if(NUOBOBO_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${NUOBOBO_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${NUOBOBO_WINDOWS_PREFIX}")
endif()
# Programs (moc, rcc, the compilers) run here; libraries, headers and CMake
# packages come only from the Windows roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
