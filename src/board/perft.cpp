#include "board/perft.h"

#include "board/position.h"

uint64_t Perft(Position& pos, int depth) {
  if (depth <= 0) return 1;
  Move moves[MAX_MOVES];
  Move* end = GenerateCaptureMoves(pos, moves);
  end = GenerateQuietMoves(pos, end);
  uint64_t nodes = 0;
  for (Move* m = moves; m < end; m++) {
    UndoInfo undo;
    MakeMove(pos, *m, undo);
    if (!LeftKingAttacked(pos)) nodes += depth == 1 ? 1 : Perft(pos, depth - 1);
    UnmakeMove(pos, *m, undo);
  }
  return nodes;
}
