// Test entry: builds the engine's start-up tables once, as the program does.
#include <gtest/gtest.h>

#include "main/uci.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InitEngine();
  return RUN_ALL_TESTS();
}
