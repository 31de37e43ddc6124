// Shared set-up of the fuzz targets. Each target is one translation unit, so
// the definitions below exist once per program.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/book.h"
#include "book/book_internal.h"
#include "eval/weights.h"
#include "search/learning.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "uci/uci.h"

// Undefined behaviour stops the run like a crash, so that libFuzzer keeps the
// input; the fuzz build compiles UBSan in its recoverable mode.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}

// The per-process scratch directory: the engine reads and writes its files by
// fixed names in the working directory, so every fuzzing process works in a
// directory of its own (with the "personalities/" and "books/" folders).
inline const std::string& FuzzScratchDir() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvik_fuzz_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    dir = buffer.data();
    mkdir((dir + "/personalities").c_str(), 0700);
    mkdir((dir + "/books").c_str(), 0700);
    std::atexit([] {
      nftw(
          FuzzScratchDir().c_str(),
          [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
          FTW_DEPTH | FTW_PHYS);
    });
  }
  return dir;
}

// Writes the bytes to a file of the scratch directory and returns its path.
inline std::string FuzzWriteFile(const uint8_t* data, size_t size, const char* name) {
  std::string path = FuzzScratchDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

inline std::string FuzzWriteFile(const std::string& text, const char* name) {
  return FuzzWriteFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

inline void FuzzRemoveFile(const char* name) {
  std::remove((FuzzScratchDir() + "/" + name).c_str());
}

// A fixed clock for the book's random choice, so that an input replays the
// same way.
inline long long FuzzBookClock() {
  return 12345;
}

// The engine as after start-up without any file, so that every input starts
// from the same state; with the small table, the fixed book clock and a
// search that never reads standard input.
inline void FuzzResetEngine() {
  ResetEngineState(1);
  SearchReadsInput = 0;
  BookClock = FuzzBookClock;
}

// The engine as after start-up, run from the scratch directory, with a small
// table, a search that never reads standard input, and standard output sent
// to /dev/null (unless TARVIK_FUZZ_STDOUT is set, for replaying an input).
inline void FuzzInitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  if (chdir(FuzzScratchDir().c_str()) != 0) std::abort();
  InitEngine();
  FuzzResetEngine();
  if (std::getenv("TARVIK_FUZZ_STDOUT") == nullptr) {
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      close(null_fd);
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
  }
}

// Follows the book's choices from the start position for up to plies moves,
// playing them as the book doctor does; quiet asks as the book doctor does,
// else as "go" does.
inline void FuzzWalkBook(int plies, bool quiet) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (int ply = 0; ply < plies; ply++) {
    bool attention = false;
    const Move move = quiet ? QuietProbeBook(pos, &attention) : ProbeBook(pos);
    if (move == 0) return;
    PlayBookMove(pos, move);
  }
}

// The line cut into pieces as the command loop reads it: at every newline,
// and a line longer than 4095 characters in pieces of 4095.
inline std::vector<std::string> FuzzSplitLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < size; i++) {
    const char c = (char)data[i];
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
    if (current.size() == 4095) {
      lines.push_back(current);
      current.clear();
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// A Hash option asks for any number of megabytes; the fuzzers keep the table
// small. In a line that names Hash every run of digits is cut to one digit.
inline std::string FuzzSmallHash(const std::string& line) {
  if (line.find("Hash") == std::string::npos) return line;
  std::string out;
  bool in_digits = false;
  for (char c : line) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && in_digits) continue;
    in_digits = digit;
    out.push_back(c);
  }
  return out;
}

// Splits text at lines that consist of the separator, for targets that take
// several files from one input.
inline std::vector<std::string> FuzzSplitSections(const uint8_t* data, size_t size,
                                                  const char* separator, size_t max_sections) {
  std::vector<std::string> sections(1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string sep = std::string(separator) + "\n";
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    std::string line =
        end == std::string::npos ? text.substr(pos) : text.substr(pos, end - pos + 1);
    if (line == sep && sections.size() < max_sections)
      sections.emplace_back();
    else
      sections.back() += line;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return sections;
}
