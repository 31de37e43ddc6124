#include "board/perft.h"

#include "board/position.h"

uint64_t PerftMakingEveryMove(Position& pos, int depth) {
  if (depth <= 0) return 1;
  Move moves[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, moves);
  uint64_t nodes = 0;
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    nodes += PerftMakingEveryMove(pos, depth - 1);
    UnmakeMove(pos, moves[i], undo);
  }
  return nodes;
}

uint64_t Perft(Position& pos, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return (uint64_t)CountLegalMoves(pos);
  Move moves[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, moves);
  uint64_t nodes = 0;
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    nodes += Perft(pos, depth - 1);
    UnmakeMove(pos, moves[i], undo);
  }
  return nodes;
}
