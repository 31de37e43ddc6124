// The record lines of the main book and the learning file: a key word for
// the file's own key reading, then two numbers.
#include "io/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the word it is given, so that a case can check which word is the key.
std::string KeyWord;
uint64_t KeepKeyWord(const char* word) {
  KeyWord = word;
  return 77;
}

TEST(RecordLine, KeyWordThenTwoNumbers) {
  const struct {
    const char* line;
    const char* key_word;
    int first, second;
  } cases[] = {
      {"17 4 -30\n", "17", 4, -30},
      {"  5,123,   12    9 \n", "5,123,", 12, 9},  // runs of blanks, commas kept in the key
      {"99 8", "99", 8, 0},                        // a missing number reads 0
      {"42", "42", 0, 0},
      {"", "", 0, 0},
      {"7 x 3", "7", 0, 3},  // a word that is no number reads 0, the next still counts
  };
  for (const auto& c : cases) {
    KeyWord = "?";
    const RecordLine record = ReadRecordLine(c.line, KeepKeyWord);
    EXPECT_EQ(KeyWord, c.key_word) << '"' << c.line << '"';
    EXPECT_EQ(record.key, 77u) << '"' << c.line << '"';
    EXPECT_EQ(record.first, c.first) << '"' << c.line << '"';
    EXPECT_EQ(record.second, c.second) << '"' << c.line << '"';
  }
}

}  // namespace
