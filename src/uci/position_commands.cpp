#include "uci/position_commands.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "io/text.h"
#include "settings/settings.h"

namespace {

enum { WORD_SIZE = 80, FEN_SIZE = 4200 };

// Plays move words until the list ends. A word that is not a legal move of
// the position ends the list, with a line saying so: the moves after it
// would belong to another game.
void PlayMoveWords(Position& pos, const char* text) {
  char word[WORD_SIZE];
  for (;;) {
    text = NextWord(text, word, WORD_SIZE);
    if (word[0] == 0) return;
    if (!PlayGameMove(pos, word)) {
      std::printf("info string illegal move %s: the position stays after the moves before it\n",
                  word);
      return;
    }
  }
}

}  // namespace

void PositionCommand(Position& pos, const char* text) {
  char word[WORD_SIZE];
  text = NextWord(text, word, WORD_SIZE);
  if (std::strcmp(word, "fen") == 0) {
    char fen[FEN_SIZE];
    int len = 0;
    for (;;) {
      text = NextWord(text, word, WORD_SIZE);
      if (word[0] == 0 || std::strcmp(word, "moves") == 0) break;
      int n = (int)std::strlen(word);
      if (len + n + 2 > FEN_SIZE) break;
      std::memcpy(fen + len, word, n);
      len += n;
      fen[len++] = ' ';
    }
    fen[len] = 0;
    // A FEN that describes no playable position leaves the game position as
    // it was, and its moves are not played.
    if (len > 0) fen[len - 1] = 0;
    if (!SetupFromFen(pos, fen, Options.chess960 != 0)) {
      if (fen[0] == 0)
        std::printf("info string position fen without a FEN: the position stays as it was\n");
      else
        std::printf("info string refused FEN %s: the position stays as it was\n", fen);
      return;
    }
  } else {
    text = NextWord(text, word, WORD_SIZE);
    SetupFromFen(pos, START_FEN, Options.chess960 != 0);
  }
  if (std::strcmp(word, "moves") == 0) PlayMoveWords(pos, text);
}

void StepCommand(Position& pos, const char* text) {
  PlayMoveWords(pos, text);
}
