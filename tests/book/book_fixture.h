// Shared set-up of the book tests: a fresh working directory for the book
// files, empty books, fixed random source, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "book/book.h"

// Runs the body with file descriptor 1 redirected to a temporary file and
// returns everything written to standard output meanwhile.
std::string CaptureStdout(const std::function<void()>& body);

void WriteTextFile(const std::string& name, const std::string& text);
std::string ReadTextFile(const std::string& name);

// The position after the move words, from the start position.
Position PositionAfter(const std::string& moves);
Move MoveOf(const Position& pos, const char* text);
uint64_t KeyAfter(const std::string& moves);

// One main-book line as the book tools write it.
std::string BookLine(uint64_t key, Move move, int frequency);

// A random source that hands out the listed numbers, then zeros.
void ScriptRandom(const std::vector<int>& numbers);

// Random legal playouts from the start position (fixed generator seed), one
// line of move words each, plies chosen uniformly in [min_plies, max_plies].
std::vector<std::vector<std::string>> RandomPlayouts(int count, int min_plies, int max_plies,
                                                     uint32_t seed);

class BookTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;

 private:
  std::string saved_cwd_;
};
