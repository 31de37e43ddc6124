/*
 * Cuts text into words and parses counts without exceptions or locale-dependent number parsing.
 */
#include "gamerunner/text.h"

#include <cctype>

namespace gamerunner {

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace((unsigned char)text[i])) i++;
    size_t start = i;
    while (i < text.size() && !std::isspace((unsigned char)text[i])) i++;
    // Trailing white space leaves an empty stretch, which is not a word.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool ParseCount(const std::string& text, int64_t& value) {
  // Fifteen digits fit in int64_t, so the loop cannot overflow.
  if (text.empty() || text.size() > 15) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return true;
}

}  // namespace gamerunner
