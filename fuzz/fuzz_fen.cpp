// FEN setup followed by move generation, make/unmake and the key checks.
#include <cstring>
#include <string>

#include "board/perft.h"
#include "board/position.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  std::string text(reinterpret_cast<const char*>(data), size);
  Position pos;
  if (!SetupFromFen(pos, text.c_str())) return 0;
  if (pos.key != ComputeKey(pos) || pos.pawns_key != ComputePawnsKey(pos)) __builtin_trap();
  Perft(pos, 2);
  Move moves[MAX_MOVES];
  int n = GenerateLegalMoves(pos, moves);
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
  return 0;
}
