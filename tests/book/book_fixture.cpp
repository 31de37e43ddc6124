/*
 * Gives the book tests a private directory, reset globals and helpers that turn move words into
 * positions, keys and book lines. SetUp enters a new temporary directory before the test body
 * runs, so the plain file names used by tests and book commands stay inside it, and TearDown
 * leaves and deletes it. Books, options and the clock and random hooks are shared globals, so a
 * test that wants scripted draws must call ScriptRandom after SetUp has reset them.
 */
#include "book/book_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settings.h"
#include "support/engine_process.h"

namespace {

std::vector<int> Script;
size_t ScriptNext = 0;

int ScriptedRandom() {
  return ScriptNext < Script.size() ? Script[ScriptNext++] : 0;
}

long long FixedClock() {
  return 123456789;
}

}  // namespace

std::string CaptureStdout(const std::function<void()>& body) {
  // Text buffered earlier must leave before descriptor 1 is redirected, or it would count as
  // output of the body.
  std::fflush(stdout);
  char name[] = "/tmp/tarvik_stdout_XXXXXX";
  int fd = mkstemp(name);
  int saved = dup(1);
  dup2(fd, 1);
  body();
  // Flushed while descriptor 1 still points at the file; later, the tail of the output would miss
  // the capture.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(fd);
  std::string out = ReadTextFile(name);
  unlink(name);
  return out;
}

void WriteTextFile(const std::string& name, const std::string& text) {
  std::ofstream file(name, std::ios::binary);
  file << text;
}

std::string ReadTextFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

Position PositionAfter(const std::string& moves) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  std::istringstream words(moves);
  std::string word;
  while (words >> word) EXPECT_TRUE(PlayGameMove(pos, word.c_str())) << word;
  return pos;
}

Move MoveOf(const Position& pos, const char* text) {
  return TextToMove(pos, text);
}

uint64_t KeyAfter(const std::string& moves) {
  return BookKey(PositionAfter(moves));
}

std::string BookLine(uint64_t key, Move move, int frequency) {
  char line[80];
  std::snprintf(line, sizeof(line), "%llu, %d, %d \n", (unsigned long long)key, move, frequency);
  return line;
}

void ScriptRandom(const std::vector<int>& numbers) {
  Script = numbers;
  ScriptNext = 0;
  BookRandom = ScriptedRandom;
}

std::vector<std::vector<std::string>> RandomPlayouts(int count, int min_plies, int max_plies,
                                                     uint32_t seed) {
  std::vector<std::vector<std::string>> lines;
  uint32_t state = seed;
  auto next = [&state](uint32_t n) {
    // The low bits of this kind of generator repeat quickly, so the draw drops the lowest 8.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int l = 0; l < count; l++) {
    Position pos;
    SetupFromFen(pos, START_FEN);
    std::vector<std::string> line;
    // Both ends are included: limits 4 and 10 give next(7), that is 0 to 6, so 4 to 10 plies. A
    // position without legal moves ends the line sooner.
    int plies = min_plies + (int)next(max_plies - min_plies + 1);
    for (int p = 0; p < plies; p++) {
      Move moves[MAX_MOVES];
      int n = GenerateLegalMoves(pos, moves);
      if (n == 0) break;
      Move m = moves[next(n)];
      char text[8];
      MoveToText(m, text);
      line.push_back(text);
      PlayGameMove(pos, text);
    }
    lines.push_back(line);
  }
  return lines;
}

void BookTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  saved_cwd_ = cwd;
  dir_ = MakeTempDir();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  MainBookCount = 0;
  GuideBookCount = 0;
  Options.verify_book = 0;
  Options.analyse = 0;
  Options.book_name[0] = 0;
  BookClock = FixedClock;
  BookRandom = NextBookRandom;
  BookVerificationSearch = PlaceholderVerificationSearch;
}

void BookTest::TearDown() {
  // Step out of the directory before deleting it; a failed removal does not fail the test.
  ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
