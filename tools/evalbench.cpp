// Measures full evaluations per second over a fixed set of positions, made by
// random legal playouts (fixed seed) from a few seed positions. Prints the
// rate and a checksum of the scores, which changes only when the evaluation
// does.
//
// Usage: evalbench [ROUNDS]   (default 200 rounds over the set)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "uci/uci.h"

namespace {

const char* const SEEDS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 0 9",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1",
    "6k1/5p2/6p1/8/7P/6P1/5P2/6K1 w - - 0 1",
};

unsigned NextRandom(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

std::vector<Position> MakePositions(int per_seed) {
  std::vector<Position> out;
  unsigned state = 1;
  for (const char* fen : SEEDS) {
    Position start;
    if (!SetupFromFen(start, fen)) continue;
    for (int i = 0; i < per_seed; i++) {
      Position p = start;
      const int length = (int)(NextRandom(state) % 50);
      for (int ply = 0; ply < length; ply++) {
        Move moves[MAX_MOVES];
        const int n = GenerateLegalMoves(p, moves);
        if (n == 0) break;
        UndoInfo undo;
        MakeMove(p, moves[NextRandom(state) % n], undo);
      }
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  InitEngine();
  const std::vector<Position> positions = MakePositions(125);
  AssignSidePercentages(WHITE);  // as after a "go": mobility and king attack count

  long long checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++) {
    for (const Position& pos : positions) checksum += Evaluate(pos, -32000, 32000);
  }
  const auto mid = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++) {
    for (const Position& pos : positions) checksum += EvaluateFast(pos);
  }
  const auto end = std::chrono::steady_clock::now();

  const double full_s = std::chrono::duration<double>(mid - start).count();
  const double fast_s = std::chrono::duration<double>(end - mid).count();
  const double count = (double)rounds * (double)positions.size();
  std::printf("positions %zu, rounds %d\n", positions.size(), rounds);
  std::printf("full evaluations per second: %.0f\n", full_s > 0 ? count / full_s : 0.0);
  std::printf("fast evaluations per second: %.0f\n", fast_s > 0 ? count / fast_s : 0.0);
  std::printf("checksum %lld\n", checksum);
  return 0;
}
