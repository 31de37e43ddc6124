/*
 * Keeps a game's history in step with its board and decides when the game is over. SetupGame fills
 * the state from a FEN, FindMove turns a word into a legal move of the current position, ApplyMove
 * plays it and extends the history, and AdjudicateGame reads that history for the draw rules.
 * ParseOpening runs each line of an openings file through the same steps on a scratch game, so a
 * bad line is refused while loading.
 */
#include "gamerunner/rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamerunner/pgn.h"
#include "gamerunner/text.h"

namespace gamerunner {

// Indexed by GameEnd, so the order here must follow that enum.
const char* const END_TEXT[] = {"",
                                "checkmate",
                                "stalemate",
                                "threefold repetition",
                                "fifty-move rule",
                                "insufficient material",
                                "move cap"};

std::string FenOf(const GameState& game) {
  char fields[FEN_FIELDS_SIZE];
  WriteFenFields(game.pos, fields);
  return std::string(fields) + " " + std::to_string(game.fifty_plies) + " " +
         std::to_string(game.fullmove);
}

bool SetupGame(GameState& game, const std::string& fen_text) {
  std::vector<std::string> words = SplitWords(fen_text.empty() ? START_FEN : fen_text);
  if (words.size() < 4 || words.size() > 6) return false;
  std::string placement = words[0] + " " + words[1] + " " + words[2] + " " + words[3];
  int64_t fifty = 0, fullmove = 1;
  if (words.size() >= 5 && !ParseCount(words[4], fifty)) return false;
  if (words.size() == 6 && (!ParseCount(words[5], fullmove) || fullmove < 1)) return false;
  if (!SetupFromFen(game.pos, placement.c_str())) return false;
  // The parsed counts are 64 bits wide and are capped before they narrow to int. The cap of 1000
  // is still far beyond the 100 plies that end a game.
  game.fifty_plies = (int)std::min<int64_t>(fifty, 1000);
  game.fullmove = (int)std::min<int64_t>(fullmove, 100000);
  game.start_side = game.pos.side_to_move;
  game.start_fullmove = game.fullmove;
  game.moves.clear();
  game.san.clear();
  // The starting position is the first occurrence for the repetition rule, so keys holds one entry
  // more than moves.
  game.keys.assign(1, game.pos.key);
  // Built from the fields set above, so it has to come after them. A FEN of four fields gains the
  // counters 0 and 1 here.
  game.start_fen = FenOf(game);
  return true;
}

bool LooksLikeMove(const std::string& word) {
  if (word.size() != 4 && word.size() != 5) return false;
  if (word[0] < 'a' || word[0] > 'h' || word[1] < '1' || word[1] > '8') return false;
  if (word[2] < 'a' || word[2] > 'h' || word[3] < '1' || word[3] > '8') return false;
  return word.size() == 4 || std::strchr("nbrq", word[4]) != nullptr;
}

MoveVerdict FindMove(Position& pos, const std::string& word, Move& move) {
  // The shape is tested first so that a garbled word gets a different verdict from a well-formed
  // move that is not legal here.
  if (!LooksLikeMove(word)) return MOVE_MALFORMED;
  Move legal[MAX_MOVES];
  int count = GenerateLegalMoves(pos, legal);
  for (int i = 0; i < count; i++) {
    char text[8];
    MoveToText(legal[i], text);
    if (word == text) {
      move = legal[i];
      return MOVE_LEGAL;
    }
  }
  return MOVE_ILLEGAL;
}

void ApplyMove(GameState& game, Move move) {
  Position& pos = game.pos;
  char text[8];
  MoveToText(move, text);
  // The notation and the reset test below both need the board before the move; after MakeMove the
  // from square is empty and a captured piece is gone.
  game.san.push_back(MoveToSan(pos, move));
  bool resets = PieceType(pos.board[MoveFrom(move)]) == PAWN ||
                pos.board[MoveTo(move)] != NO_PIECE || MoveKind(move) == MOVE_EN_PASSANT;
  UndoInfo undo;
  MakeMove(pos, move, undo);
  game.fifty_plies = resets ? 0 : game.fifty_plies + 1;
  // White to move now means that Black has just moved, which completes a numbered move.
  if (pos.side_to_move == WHITE) game.fullmove++;
  game.moves.push_back(text);
  game.keys.push_back(pos.key);
}

bool InsufficientMaterial(const Position& pos) {
  if (pos.type_bb[PAWN] | pos.type_bb[ROOK] | pos.type_bb[QUEEN]) return false;
  if (PopCount(pos.type_bb[KNIGHT] | pos.type_bb[BISHOP]) <= 1) return true;
  // At least two minor pieces are left here, and with a knight among them some mate can still be
  // reached, if only with the loser's help.
  if (pos.type_bb[KNIGHT]) return false;
  const Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
  // Who owns the bishops does not matter: one each on squares of the same colour is a draw, while
  // bishops on both colours fail both tests.
  return (pos.type_bb[BISHOP] & LIGHT_SQUARES) == 0 || (pos.type_bb[BISHOP] & ~LIGHT_SQUARES) == 0;
}

int AdjudicateGame(GameState& game, int max_plies) {
  Move legal[MAX_MOVES];
  if (GenerateLegalMoves(game.pos, legal) == 0)
    return SideInCheck(game.pos) ? END_CHECKMATE : END_STALEMATE;
  if (InsufficientMaterial(game.pos)) return END_MATERIAL;
  // The key covers the placement, side to move, castling rights and a
  // capturable en-passant square: equal keys are the same position.
  if (std::count(game.keys.begin(), game.keys.end(), game.pos.key) >= 3) return END_REPETITION;
  if (game.fifty_plies >= 100) return END_FIFTY_MOVES;
  // A max_plies of 0 turns the cap off, which ParseOpening uses.
  if (max_plies > 0 && (int)game.moves.size() >= max_plies) return END_MOVE_CAP;
  return END_NONE;
}

bool ParseOpening(const std::string& line, Opening& opening, std::string& error) {
  std::vector<std::string> words = SplitWords(line);
  opening = Opening();
  size_t i = 0;
  // A slash occurs in a FEN's placement field but not in a coordinate move, so the first word
  // tells the two forms apart.
  if (!words.empty() && words[0].find('/') != std::string::npos) {
    while (i < words.size() && words[i] != "moves") {
      opening.fen += (i ? " " : "") + words[i];
      i++;
    }
    if (i < words.size()) i++;  // "moves"
  }
  // The moves are played on this local game only to test them; the opening keeps just the FEN and
  // the words.
  GameState game;
  if (!SetupGame(game, opening.fen)) {
    error = "not a playable FEN";
    return false;
  }
  for (; i < words.size(); i++) {
    Move move = 0;
    if (FindMove(game.pos, words[i], move) != MOVE_LEGAL) {
      error = "\"" + words[i] + "\" is not a legal move";
      return false;
    }
    ApplyMove(game, move);
    opening.moves.push_back(words[i]);
  }
  if (AdjudicateGame(game, 0) != END_NONE) {
    error = "the game is already over";
    return false;
  }
  return true;
}

bool LoadOpenings(const std::string& path, std::vector<Opening>& openings) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot read %s\n", path.c_str());
    return false;
  }
  char buffer[4096];
  int line_number = 0;
  bool ok = true;
  while (ok && std::fgets(buffer, sizeof(buffer), file)) {
    line_number++;
    std::vector<std::string> words = SplitWords(buffer);
    // The empty test must come first, since a blank line has no words[0]. Going by the first word
    // also skips an indented '#'.
    if (words.empty() || words[0][0] == '#') continue;
    Opening opening;
    std::string error;
    ok = ParseOpening(buffer, opening, error);
    // Openings read before a bad line stay in the vector, so a caller must go by the return value.
    if (ok) openings.push_back(opening);
    if (!ok) std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line_number, error.c_str());
  }
  std::fclose(file);
  // A file with only blank lines and comments counts as a failure too.
  if (ok && openings.empty()) {
    std::fprintf(stderr, "gamerunner: no openings in %s\n", path.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace gamerunner
