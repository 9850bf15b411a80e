# Cross-compiles the Windows program on Debian with g++-mingw-w64-x86-64-posix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVIX_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model is the one that provides std::thread.
set(CMAKE_C_COMPILER ${TORVIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORVIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# One self-contained exe: the C and C++ runtimes and winpthreads are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
