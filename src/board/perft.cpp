#include "board/perft.h"

#include "board/position.h"

namespace {

// Leaf nodes below the position. With bulk counting the last ply counts the
// legal moves instead of making each of them.
uint64_t CountLeaves(Position& pos, int depth, bool bulk) {
  if (depth <= 0) return 1;
  if (bulk && depth == 1) return (uint64_t)CountLegalMoves(pos);
  Move moves[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, moves);
  uint64_t nodes = 0;
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    nodes += CountLeaves(pos, depth - 1, bulk);
    UnmakeMove(pos, moves[i], undo);
  }
  return nodes;
}

}  // namespace

uint64_t PerftMakingEveryMove(Position& pos, int depth) {
  return CountLeaves(pos, depth, false);
}

uint64_t Perft(Position& pos, int depth) {
  return CountLeaves(pos, depth, true);
}
