// Candidate positions for a mate-finding suite, taken from games that ended
// in mate: for each such game of the PGN files, the positions 8, 12, 16, 20
// and 24 plies before the mating move, the winner to move. Prints one FEN a line; an
// engine then labels them (tools/make_mate_suite.sh keeps those with a
// forced mate it can prove).
//
// Usage: matepositions PGN...
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gamerunner/rules.h"
#include "san.h"
#include "uci/uci.h"

namespace {

// The move words of one game's movetext: comments, move numbers and the
// result left out.
std::vector<std::string> MoveWords(const std::string& text) {
  std::vector<std::string> words;
  std::string clean;
  int depth = 0;
  for (char c : text) {
    if (c == '{') depth++;
    if (depth == 0) clean += c;
    if (c == '}') depth--;
  }
  std::istringstream in(clean);
  std::string w;
  while (in >> w) {
    if (w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*") break;
    const char* move = SkipMoveNumber(w.c_str());
    if (*move != 0) words.push_back(move);
  }
  return words;
}

void Extract(const std::string& movetext, std::set<std::string>& out) {
  const std::vector<std::string> words = MoveWords(movetext);
  if (words.empty() || words.back().find('#') == std::string::npos) return;
  gamerunner::GameState game;
  if (!gamerunner::SetupGame(game, "")) return;
  std::vector<std::string> fens;
  for (const std::string& w : words) {
    fens.push_back(gamerunner::FenOf(game));
    Move move = 0;
    if (SanToMove(game.pos, w.c_str(), &move) != SAN_OK) return;
    gamerunner::ApplyMove(game, move);
  }
  const int n = (int)fens.size();  // fens[n - 1]: the mating move to play
  for (int back : {9, 13, 17, 21, 25})
    if (n - back >= 0) out.insert(fens[n - back]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: matepositions PGN...\n");
    return 2;
  }
  InitEngine();
  std::set<std::string> fens;
  for (int i = 1; i < argc; i++) {
    std::ifstream in(argv[i]);
    std::string line, movetext;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
        if (!movetext.empty()) Extract(movetext, fens);
        movetext.clear();
        continue;
      }
      movetext += line + " ";
    }
    if (!movetext.empty()) Extract(movetext, fens);
  }
  for (const std::string& fen : fens) std::printf("%s\n", fen.c_str());
  return 0;
}
