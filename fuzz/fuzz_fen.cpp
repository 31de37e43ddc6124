// FEN setup followed by move generation, make/unmake and the key checks, the
// evaluations and static exchanges of the position, and a one-ply search;
// the text is set up as standard chess and again as Chess960.
#include <cstring>
#include <string>

#include "board/exchange.h"
#include "board/perft.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "fuzz_util.h"

namespace {

void Exercise(Position& pos, const uint8_t* data, size_t size) {
  if (pos.key != ComputeKey(pos) || pos.pawns_key != ComputePawnsKey(pos)) __builtin_trap();
  Perft(pos, 2);
  Move moves[MAX_MOVES];
  int n = GenerateLegalMoves(pos, moves);
  Evaluate(pos, -32000, 32000);
  Evaluate(pos, -10, 10);
  EvaluateFast(pos);
  for (int i = 0; i < n; i++) StaticExchange(pos, MoveFrom(moves[i]), MoveTo(moves[i]));
  {
    Position searched = pos;
    ResetTimeControl();
    TimeControl.depth = 1;
    Iterate(searched);
  }
  for (int i = 0; i < n; i++) {
    Position before = pos;
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    if (pos.key != ComputeKey(pos)) __builtin_trap();
    UnmakeMove(pos, moves[i], undo);
    if (std::memcmp(&before, &pos, offsetof(Position, history_keys)) != 0) __builtin_trap();
  }
  // Move words from the rest of the input after the FEN's fourth field.
  for (size_t i = 0; i + 4 <= size; i += 4) {
    char word[6] = {0};
    std::memcpy(word, data + i, 4);
    PlayGameMove(pos, word);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (bool chess960 : {false, true}) {
    Position pos;
    if (SetupFromFen(pos, text.c_str(), chess960)) Exercise(pos, data, size);
  }
  return 0;
}
