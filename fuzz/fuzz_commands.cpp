// The command loop on arbitrary line sequences. Every line goes to
// HandleCommandLine as the loop would hand it over, with three changes that
// keep one input short: a "go" line gets a depth of at most two plies
// appended (its own tokens are still parsed), a Hash value is cut to one
// digit, and "bookdoctor" is dropped (with the empty main book it walks its
// 10000 empty lines, a second per input; the book targets probe the book the
// way it does). The search never reads
// standard input (SearchReadsInput is off), so neither "ponder" nor a poll can
// wait for a line. "quit" ends the input.
//
// The scratch directory holds a personality file "weak" (which names itself
// as a Strength, so the nesting is exercised) and a guide book "books/small"
// for the Strength, Style and Book options. A line "#user normal" switches to
// the normal user mode, as a configuration file would.
#include "fuzz_util.h"
#include "io/text.h"

namespace {

void WriteFixedFiles() {
  FuzzWriteFile(
      "; a weaker level\n"
      "setoption name UCI_Elo value 1500\n"
      "setoption name Queen value 900\n"
      "setoption name LMRbase value 3\n"
      "setoption name Strength value weak\n",
      "personalities/weak.txt");
  FuzzWriteFile(
      "; small guide book\n"
      "e2e4! e7e5 g1f3 b8c6 f1b5?\n"
      "e2e4 c7c5!! g1f3 d7d6\n"
      "d2d4 d7d5 c2c4?? e7e6\n",
      "books/small.txt");
}

bool StartsWithWord(const std::string& line, const char* word) {
  char first[80];
  NextWord(line.c_str(), first, sizeof(first));
  return std::strcmp(first, word) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool files_written = false;
  FuzzInitOnce();
  if (!files_written) {
    WriteFixedFiles();
    files_written = true;
  }
  FuzzResetEngine();

  for (std::string line : FuzzSplitLines(data, size)) {
    // The loop sees a line only up to its first NUL byte.
    line.resize(std::strlen(line.c_str()));
    if (line.compare(0, 12, "#user normal") == 0) Options.user_mode = USER_NORMAL;
    line = FuzzSmallHash(line);
    if (StartsWithWord(line, "go")) {
      // A trailing number word first, so that a last token waiting for its
      // number takes it and "depth" stays a token of its own.
      line += " 0 depth ";
      line += (char)('0' + line.size() % 3);
    } else if (StartsWithWord(line, "bookdoctor")) {
      continue;
    }
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    if (!HandleCommandLine(buffer.data())) break;
  }
  std::fflush(stdout);
  FuzzRemoveFile("newbook.wtf");
  FuzzRemoveFile("loose.txt");
  return 0;
}
