# Cross-compiling for 64-bit Windows with Debian's mingw-w64, its posix-threads flavour
# (g++-mingw-w64-x86-64-posix): std::thread and std::mutex need the winpthreads library, which
# the win32-threads flavour lacks. Used by the `windows` preset (CMakePresets.json).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNAVEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNAVEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNAVEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNAVEL_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw-w64 tree only; programs (the host's cmake tools)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNAVEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: the C and C++ runtimes and winpthreads go into the .exe,
# so it needs no DLL but Windows' own and plays from a plain folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
