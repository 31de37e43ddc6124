// Readable, stable names for the cases of table-driven tests, so that each
// case can be picked out by name (ctest -R, --gtest_filter). A name is the
// case's number in its table and a text of the case, reduced to letters,
// digits and single underscores.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::string CaseName(size_t index, const std::string& text, size_t max_length = 48) {
  char number[16];
  std::snprintf(number, sizeof(number), "%02zu_", index);
  std::string name = number;
  for (char c : text) {
    if (name.size() >= max_length) break;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep)
      name += c;
    else if (name.back() != '_')
      name += '_';
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

// The first words of a FEN: the placement and the side to move.
inline std::string FenHead(const char* fen) {
  std::string text = fen;
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  return text.substr(0, blank + 2);
}

// The name generator for INSTANTIATE_TEST_SUITE_P over a table whose cases
// hold a fen field: number, placement and side.
struct NameByFen {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseName(info.index, FenHead(info.param.fen), 80);
  }
};
