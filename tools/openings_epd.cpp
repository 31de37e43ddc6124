// Turns a gamerunner openings file into EPD, one position a line, for match
// managers such as fastchess or cutechess (each line's moves played from its
// start position, the FEN of the position reached).
//
// Usage: openings_epd OPENINGS [OUTPUT]
#include <cstdio>
#include <string>
#include <vector>

#include "gamerunner/rules.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: openings_epd OPENINGS [OUTPUT]\n");
    return 2;
  }
  InitEngine();
  std::vector<gamerunner::Opening> openings;
  // LoadOpenings has checked that every line is playable.
  if (!gamerunner::LoadOpenings(argv[1], openings)) return 1;
  FILE* out = argc == 3 ? std::fopen(argv[2], "w") : stdout;
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  for (const gamerunner::Opening& opening : openings) {
    gamerunner::GameState game;
    gamerunner::SetupGame(game, opening.fen);
    for (const std::string& word : opening.moves) {
      Move move;
      gamerunner::FindMove(game.pos, word, move);
      gamerunner::ApplyMove(game, move);
    }
    std::fprintf(out, "%s\n", gamerunner::FenOf(game).c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
