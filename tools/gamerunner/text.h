// Words and numbers in the runner's text: engine lines, FEN fields, opening
// lines, /proc files and command-line values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamerunner {

// The words of the text, cut at white space.
std::vector<std::string> SplitWords(const std::string& text);

// A whole non-negative decimal number, nothing else.
bool ParseCount(const std::string& text, int64_t& value);

}  // namespace gamerunner
