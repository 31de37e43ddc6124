// The program: the UCI engine, or a command-line tool when the command line
// names one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position.h"
#include "main/command_line.h"
#include "uci/bench.h"
#include "uci/uci.h"

namespace {

// Reads a whole decimal number in [low, high]; false for anything else.
bool ParseBoundedInt(const char* text, int low, int high, int* out) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end != 0 || v < low || v > high) return false;
  *out = (int)v;
  return true;
}

// Joins argv words with single blanks into one FEN text.
bool JoinFen(int argc, char** argv, int first, char* fen, size_t size) {
  size_t len = 0;
  fen[0] = 0;
  for (int i = first; i < argc; i++) {
    size_t n = std::strlen(argv[i]);
    if (len + n + 2 > size) return false;
    if (len > 0) fen[len++] = ' ';
    std::memcpy(fen + len, argv[i], n);
    len += n;
    fen[len] = 0;
  }
  return true;
}

int PerftCommand(int argc, char** argv) {
  int depth = 0;
  if (argc < 3 || !ParseBoundedInt(argv[2], 1, MAX_PERFT_DEPTH, &depth)) {
    std::fprintf(stderr, "perft: depth must be a whole number from 1 to %d\n", MAX_PERFT_DEPTH);
    return 2;
  }
  Position pos;
  char fen[4096];
  if (argc > 3) {
    if (!JoinFen(argc, argv, 3, fen, sizeof(fen)) || !SetupFromFen(pos, fen)) {
      std::fprintf(stderr, "perft: not a valid FEN position\n");
      return 2;
    }
  } else {
    SetupFromFen(pos, START_FEN);
  }
  PrintPerft(pos, depth);
  return 0;
}

// bench [DEPTH]: the bench searches (uci/bench.h).
int BenchCommand(int argc, char** argv) {
  int depth = DEFAULT_BENCH_DEPTH;
  if (argc > 2 && !ParseBoundedInt(argv[2], 1, MAX_PLY, &depth)) {
    std::fprintf(stderr, "bench: depth must be a whole number from 1 to %d\n", MAX_PLY);
    return 2;
  }
  RunBench(depth);
  return 0;
}

}  // namespace

// The installed program is built with the path from its own folder to the
// shipped data folder, and works there unless --data-dir names another. The
// program in the build tree works in the working directory.
#ifdef TARVIK_INSTALLED_DATA_DIR
const char* const INSTALLED_DATA_DIR = TARVIK_INSTALLED_DATA_DIR;
#else
const char* const INSTALLED_DATA_DIR = nullptr;
#endif

int main(int argc, char** argv) {
  std::string default_data_dir;
  if (INSTALLED_DATA_DIR != nullptr) {
    default_data_dir = InstalledDataDir(INSTALLED_DATA_DIR);
    if (default_data_dir.empty()) {
      std::fprintf(stderr, "tarvik: cannot find the program's own folder\n");
      return 2;
    }
  }
  const CommandLine line = ReadCommandLine(argc, argv, default_data_dir, TARVIK_VERSION);
  if (line.action == PROGRAM_EXIT) return line.exit_status;
  if (line.enter_data_dir && !EnterDataDir(line.data_dir)) return 2;
  InitEngine();
  if (line.action == PROGRAM_TOOL) {
    // The tools read their arguments after their own word, at argv[2] on.
    const int shift = line.tool_index - 1;
    char** tool_argv = argv + shift;
    const int tool_argc = argc - shift;
    if (std::strcmp(tool_argv[1], "perft") == 0) return PerftCommand(tool_argc, tool_argv);
    return BenchCommand(tool_argc, tool_argv);
  }
  return RunCommandLoop();
}
