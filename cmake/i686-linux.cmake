# 32-bit x86 build on an x86-64 host (needs Debian's g++-multilib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The kernel's x86 headers serve both word sizes; they are reached through
# the 64-bit folder when the multilib asm link is absent (it conflicts with
# the ARM cross compiler's packages).
if(NOT EXISTS /usr/include/asm/errno.h AND EXISTS /usr/include/x86_64-linux-gnu/asm/errno.h)
  set(TARVIK_I686_ASM "-idirafter /usr/include/x86_64-linux-gnu")
endif()
set(CMAKE_C_FLAGS_INIT "-m32 ${TARVIK_I686_ASM}")
set(CMAKE_CXX_FLAGS_INIT "-m32 ${TARVIK_I686_ASM}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(TARVIK_BUNDLED_GTEST ON CACHE BOOL "" FORCE)
