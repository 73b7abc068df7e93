# Cross-builds the Windows program with mingw-w64 (Debian: g++-mingw-w64-x86-64).
# cmake/wine.cmake then runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MXP_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model where it is installed: GoogleTest builds with either.
# GoogleTest's project enables C as well.
find_program(CMAKE_CXX_COMPILER NAMES ${MXP_MINGW_PREFIX}-g++-posix ${MXP_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${MXP_MINGW_PREFIX}-gcc-posix ${MXP_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MXP_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MXP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: the program and the tests run without any DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
