# Cross-builds the console programs for 64-bit Windows with Debian's MinGW-w64 (package
# mingw-w64). Used as: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread model of the compiler is taken: its C++ runtime has std::thread and std::mutex
# (GoogleTest uses them); -static links that runtime into each program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVAL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVAL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVAL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVAL_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW tree (and the prefix of our own MinGW builds, such as
# GoogleTest); programs run on the build machine come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVAL_MINGW_TRIPLET} ${KORVAL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
