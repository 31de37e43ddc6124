# 32-bit ARM (hard float) cross build; tests run under qemu-user.
# Needs Debian's g++-arm-linux-gnueabihf and qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
# The notes about a parameter-passing change in GCC 7.1 concern only code
# mixed with objects built by GCC 6 or older.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
set(TARVIK_BUNDLED_GTEST ON CACHE BOOL "" FORCE)
