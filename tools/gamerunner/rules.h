// The rules of a game as the runner plays it: set-up from FEN, the engines'
// move words checked against the legal moves, the game-ending rules, and
// the opening lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace gamerunner {

// A game as the runner sees it: the position, the moves, and what the draw
// rules need. The library's own reversible-ply counter starts at zero on every
// setup, so the fifty-move count is kept here from the FEN's half-move field.
struct GameState {
  Position pos;
  std::string start_fen;           // six-field FEN of the starting position
  int start_side;                  // side to move at the start
  int start_fullmove;              // move number at the start
  std::vector<std::string> moves;  // every move played, coordinate text
  std::vector<std::string> san;    // the same moves in algebraic notation
  std::vector<uint64_t> keys;      // key of every position of the game, current last
  int fifty_plies;                 // plies since the last pawn move or capture
  int fullmove;
};

enum GameEnd {
  END_NONE,
  END_CHECKMATE,
  END_STALEMATE,
  END_REPETITION,
  END_FIFTY_MOVES,
  END_MATERIAL,
  END_MOVE_CAP,
};
extern const char* const END_TEXT[];

// The six-field FEN of the game's position.
std::string FenOf(const GameState& game);

// Sets up a game from a FEN of four to six fields; empty text is the start
// position. False for a FEN the board code refuses.
bool SetupGame(GameState& game, const std::string& fen_text);

// The shape of a UCI move: from and to squares and an optional lower-case
// promotion letter.
bool LooksLikeMove(const std::string& word);

enum MoveVerdict { MOVE_LEGAL, MOVE_MALFORMED, MOVE_ILLEGAL };

// Matches an engine's move word against the text of every legal move, so a
// move is accepted only in exactly the form the library writes it.
MoveVerdict FindMove(Position& pos, const std::string& word, Move& move);

// Plays a legal move and keeps the counters, the keys and the notation.
void ApplyMove(GameState& game, Move move);

// No sequence of legal moves can mate: kings alone, a single minor piece, or
// only bishops that all stand on squares of one colour.
bool InsufficientMaterial(const Position& pos);

// Decides whether the game is over in its current position. Mate and
// stalemate come first: a mate on the hundredth reversible ply stands.
int AdjudicateGame(GameState& game, int max_plies);

struct Opening {
  std::string fen;  // empty for the start position
  std::vector<std::string> moves;
};

// An opening line is either moves from the start position ("e2e4 e7e5") or
// a FEN, optionally followed by "moves" and moves. It must be playable and
// must not end the game.
bool ParseOpening(const std::string& line, Opening& opening, std::string& error);

// Reads one opening a line; blank lines and lines starting with '#' are
// skipped. Prints the first bad line and returns false.
bool LoadOpenings(const std::string& path, std::vector<Opening>& openings);

}  // namespace gamerunner
