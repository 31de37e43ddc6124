// The program: the UCI engine, or a command-line tool when the first argument
// names one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/perft.h"
#include "board/position.h"
#include "main/uci.h"

namespace {

double NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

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
  if (argc < 3 || !ParseBoundedInt(argv[2], 1, 20, &depth)) {
    std::fprintf(stderr, "perft: depth must be a whole number from 1 to 20\n");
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
  Move moves[MAX_MOVES];
  int count = GenerateLegalMoves(pos, moves);
  uint64_t total = 0;
  double start = NowSeconds();
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    uint64_t n = Perft(pos, depth - 1);
    UnmakeMove(pos, moves[i], undo);
    total += n;
    char text[6];
    MoveToText(moves[i], text);
    std::printf("%s: %llu\n", text, (unsigned long long)n);
  }
  double elapsed = NowSeconds() - start;
  std::printf("\nNodes searched: %llu\n", (unsigned long long)total);
  std::fprintf(stderr, "Time: %.3f s, %.0f nodes/second\n", elapsed,
               elapsed > 0 ? total / elapsed : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitEngine();
  if (argc > 1 && std::strcmp(argv[1], "perft") == 0) return PerftCommand(argc, argv);
  return RunCommandLoop();
}
