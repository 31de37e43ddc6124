// Test entry: builds the engine's start-up tables once, as the program does.
#include <gtest/gtest.h>
#include <malloc.h>

#include "main/uci.h"

int main(int argc, char** argv) {
  // Large blocks always get their own mapping and return it when freed, so
  // the memory-limit tests of the hash table see the address space they set.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  testing::InitGoogleTest(&argc, argv);
  InitEngine();
  return RUN_ALL_TESTS();
}
