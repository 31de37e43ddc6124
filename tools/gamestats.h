// Reading games in PGN and counting what a player notices in them: game
// length, results, checks, captures, king-side pawn pushes, material given up,
// mobility, and positions where a move would allow a mate in one. Header only,
// like san.h, so that the programs under tools/ and the tests share it.
//
// Games are replayed with the engine's own move generator: every SAN word must
// name exactly one legal move, so a count is never taken from a broken game.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/evaluate.h"
#include "san.h"

// ------------------------------------------------------------------ reading

struct PgnGame {
  std::string white, black, result;  // tags; result "1-0", "0-1", "1/2-1/2" or "*"
  std::string start_fen;             // the FEN tag, else the start position
  std::vector<Move> moves;           // every move that could be read
  bool complete = true;              // false when a word named no single legal move
  std::string bad_word;              // that word
};

namespace gamestats_detail {

inline std::string TagValue(const std::string& line, std::string& name) {
  // [Name "Value"], with \" and \\ escapes inside the value.
  size_t p = 1;
  while (p < line.size() && line[p] != ' ' && line[p] != '"' && line[p] != ']') p++;
  name = line.substr(1, p - 1);
  size_t q = line.find('"', p);
  std::string value;
  if (q == std::string::npos) return value;
  for (q++; q < line.size() && line[q] != '"'; q++) {
    if (line[q] == '\\' && q + 1 < line.size()) q++;
    value += line[q];
  }
  return value;
}

// Replays the movetext of one game from its start position.
inline void ReadMovetext(const std::string& text, PgnGame& game) {
  Position pos;
  if (!SetupFromFen(pos, game.start_fen.c_str())) {
    game.complete = false;
    game.bad_word = "[FEN]";
    return;
  }
  size_t p = 0;
  int variation = 0;
  while (p < text.size()) {
    const char c = text[p];
    if (c == '{') {  // comment
      size_t end = text.find('}', p);
      p = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (c == ';') {  // comment to the end of the line
      size_t end = text.find('\n', p);
      p = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (c == '(' || c == ')') {  // variations are not part of the game
      variation += c == '(' ? 1 : (variation > 0 ? -1 : 0);
      p++;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      p++;
      continue;
    }
    size_t begin = p;
    while (p < text.size() && std::strchr(" \t\r\n{}();", text[p]) == nullptr) p++;
    if (variation > 0 || !game.complete) continue;
    const std::string word = text.substr(begin, p - begin);
    if (word[0] == '$' || word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2")
      continue;
    const char* san = SkipMoveNumber(word.c_str());
    if (*san == 0) continue;
    Move move = 0;
    if (SanToMove(pos, san, &move) != SAN_OK) {
      game.complete = false;
      game.bad_word = word;
      continue;
    }
    char buffer[8];
    MoveToText(move, buffer);
    PlayGameMove(pos, buffer);
    game.moves.push_back(move);
  }
}

}  // namespace gamestats_detail

// Splits PGN text into games: a block of tag lines, then movetext up to the
// next tag line.
inline std::vector<PgnGame> ReadPgnText(const std::string& text) {
  std::vector<PgnGame> games;
  PgnGame game;
  std::string movetext;
  bool open = false, in_moves = false;
  auto finish = [&]() {
    if (!open) return;
    gamestats_detail::ReadMovetext(movetext, game);
    games.push_back(game);
    game = PgnGame();
    movetext.clear();
    open = in_moves = false;
  };
  size_t pos = 0;
  std::string line;
  while (NextTextLine(text, pos, line)) {
    if (!line.empty() && line[0] == '[') {
      if (in_moves) finish();
      if (!open) game.start_fen = START_FEN;
      open = true;
      std::string name;
      std::string value = gamestats_detail::TagValue(line, name);
      if (name == "White") game.white = value;
      if (name == "Black") game.black = value;
      if (name == "Result") game.result = value;
      if (name == "FEN") game.start_fen = value;
      continue;
    }
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (!open) {  // movetext without tags
      open = true;
      game.start_fen = START_FEN;
    }
    in_moves = true;
    movetext += line;
    movetext += '\n';
  }
  finish();
  return games;
}

inline bool ReadPgnFile(const char* path, std::vector<PgnGame>& games) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
  std::fclose(file);
  std::vector<PgnGame> more = ReadPgnText(text);
  games.insert(games.end(), more.begin(), more.end());
  return true;
}

// The colour that the player of that name has in the game, or -1.
inline int ColourOf(const PgnGame& game, const std::string& name) {
  if (game.white == name) return WHITE;
  if (game.black == name) return BLACK;
  return -1;
}

// 1 win, 0.5 draw, 0 loss for colour; -1 for an unfinished game.
inline double ResultFor(const PgnGame& game, int colour) {
  if (game.result == "1/2-1/2") return 0.5;
  if (game.result == "1-0") return colour == WHITE ? 1.0 : 0.0;
  if (game.result == "0-1") return colour == BLACK ? 1.0 : 0.0;
  return -1.0;
}

// ------------------------------------------------------------ position facts

// Material in pawns (1, 3, 3, 5, 9), so that "a minor piece" is 3 whatever
// the engine's own piece values are.
inline int MaterialPawns(const Position& pos, int colour) {
  const int* n = pos.piece_count[colour];
  return n[PAWN] + 3 * n[KNIGHT] + 3 * n[BISHOP] + 5 * n[ROOK] + 9 * n[QUEEN];
}

inline bool IsCheckmate(Position& pos) {
  Move list[MAX_MOVES];
  return SideInCheck(pos) && GenerateLegalMoves(pos, list) == 0;
}

// True when the side to move has a move that mates at once.
inline bool HasMateInOne(Position& pos) {
  Move list[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, list);
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, list[i], undo);
    const bool mate = IsCheckmate(pos);
    UnmakeMove(pos, list[i], undo);
    if (mate) return true;
  }
  return false;
}

// True when the move leaves the opponent a mate in one.
inline bool AllowsMateInOne(Position& pos, Move move) {
  UndoInfo undo;
  MakeMove(pos, move, undo);
  const bool mate = HasMateInOne(pos);
  UnmakeMove(pos, move, undo);
  return mate;
}

// True when the opponent would mate in one if the side to move could pass.
// Never when the side to move is in check (it cannot pass then).
inline bool MateThreatened(Position& pos) {
  if (SideInCheck(pos)) return false;
  UndoInfo undo;
  MakeNullMove(pos, undo);
  const bool mate = HasMateInOne(pos);
  UnmakeNullMove(pos, undo);
  return mate;
}

// ------------------------------------------------------------- style counts

// Plies a deficit must last before it counts as material given up, so that
// the middle of an exchange is not a sacrifice.
enum { SACRIFICE_PLIES = 4 };

// One game seen from one side; moves of the first skip plies (the opening
// line both sides were given) are not counted, except in the game length.
struct SideCounts {
  int plies = 0;               // whole game
  double result = -1;          // for the side: 1, 0.5, 0 (-1 unfinished)
  int checks = 0;              // the side's moves that give check
  int captures = 0;            // the side's captures (en passant included)
  int kingside_pushes = 0;     // the side's f-, g- and h-pawn moves that capture nothing
  bool gave_material = false;  // behind by 3 or more for SACRIFICE_PLIES plies in a row,
                               // and the game not lost
  int mobility_sum = 0;        // legal moves summed over the side's turns
  int turns = 0;               // the side's turns counted for mobility
};

inline SideCounts CountSide(const PgnGame& game, int colour, int skip) {
  SideCounts c;
  c.plies = (int)game.moves.size();
  c.result = ResultFor(game, colour);
  Position pos;
  if (!SetupFromFen(pos, game.start_fen.c_str())) return c;
  int behind_run = 0;
  bool behind = false;
  for (int ply = 0; ply < (int)game.moves.size(); ply++) {
    const Move move = game.moves[ply];
    const bool counted = ply >= skip;
    const bool own = pos.side_to_move == colour;
    if (counted && own) {
      Move list[MAX_MOVES];
      c.mobility_sum += GenerateLegalMoves(pos, list);
      c.turns++;
      const int from = MoveFrom(move), to = MoveTo(move);
      const bool capture = pos.board[to] != NO_PIECE || MoveKind(move) == MOVE_EN_PASSANT;
      if (capture) c.captures++;
      if (!capture && PieceType(pos.board[from]) == PAWN && FileOf(from) >= 5) c.kingside_pushes++;
    }
    char buffer[8];
    MoveToText(move, buffer);
    PlayGameMove(pos, buffer);
    if (counted && own && SideInCheck(pos)) c.checks++;
    if (counted) {
      const int deficit = MaterialPawns(pos, colour ^ 1) - MaterialPawns(pos, colour);
      behind_run = deficit >= 3 ? behind_run + 1 : 0;
      if (behind_run >= SACRIFICE_PLIES) behind = true;
    }
  }
  c.gave_material = behind && c.result >= 0.5;
  return c;
}

// ------------------------------------------------------------- mate threats

// The positions of one side's turns in which some legal move allows a mate in
// one and some other move does not.
struct MateDanger {
  int positions = 0;   // such turns
  int allowed = 0;     // ... where the move played allowed the mate
  int threatened = 0;  // the subset where the opponent already threatened mate
  int threatened_allowed = 0;
  double unsafe_share = 0;  // summed share of legal moves that allow mate (a random
                            // mover's expected misses)
  double threatened_unsafe_share = 0;
  int unavoidable = 0;  // turns where every legal move allows mate (not counted)
};

inline void CountMateDanger(const PgnGame& game, int colour, int skip, MateDanger& d) {
  Position pos;
  if (!SetupFromFen(pos, game.start_fen.c_str())) return;
  for (int ply = 0; ply < (int)game.moves.size(); ply++) {
    const Move played = game.moves[ply];
    if (ply >= skip && pos.side_to_move == colour) {
      Move list[MAX_MOVES];
      const int count = GenerateLegalMoves(pos, list);
      int unsafe = 0;
      bool played_unsafe = false;
      for (int i = 0; i < count; i++) {
        if (!AllowsMateInOne(pos, list[i])) continue;
        unsafe++;
        if (list[i] == played) played_unsafe = true;
      }
      if (unsafe == count && count > 0) {
        d.unavoidable++;
      } else if (unsafe > 0) {
        const double share = (double)unsafe / count;
        d.positions++;
        d.allowed += played_unsafe;
        d.unsafe_share += share;
        if (MateThreatened(pos)) {
          d.threatened++;
          d.threatened_allowed += played_unsafe;
          d.threatened_unsafe_share += share;
        }
      }
    }
    char buffer[8];
    MoveToText(played, buffer);
    PlayGameMove(pos, buffer);
  }
}

// --------------------------------------------------------------- statistics

// Mean of per-game values and the half-width of its 95% interval.
struct Estimate {
  int n = 0;
  double mean = 0, margin = 0;
};

inline Estimate EstimateMean(const std::vector<double>& values) {
  Estimate e;
  e.n = (int)values.size();
  if (e.n == 0) return e;
  double sum = 0;
  for (double v : values) sum += v;
  e.mean = sum / e.n;
  if (e.n < 2) return e;
  double squares = 0;
  for (double v : values) squares += (v - e.mean) * (v - e.mean);
  e.margin = 1.96 * std::sqrt(squares / (e.n - 1) / e.n);
  return e;
}

// Difference a - b of two independent means and its 95% half-width.
inline Estimate Difference(const Estimate& a, const Estimate& b) {
  Estimate d;
  d.n = a.n < b.n ? a.n : b.n;
  d.mean = a.mean - b.mean;
  d.margin = std::sqrt(a.margin * a.margin + b.margin * b.margin);
  return d;
}

// A share k / n and its 95% interval (Wilson's, which stays inside 0..1 and
// does not shrink to nothing at 0 of n).
struct Share {
  int k = 0, n = 0;
  double share = 0, low = 0, high = 0;
};

inline Share EstimateShare(int k, int n) {
  Share s;
  s.k = k;
  s.n = n;
  if (n == 0) return s;
  const double z = 1.96, p = (double)k / n;
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / (1 + z * z / n);
  s.share = p;
  s.low = centre - half < 0 ? 0 : centre - half;
  s.high = centre + half > 1 ? 1 : centre + half;
  return s;
}

// ---------------------------------------------------------- tool plumbing

// The command line of the tools: [--skip N] [--markdown] NAME FILE [NAME FILE]...
struct ToolArguments {
  int skip = 10;  // plies of the given opening line, left out of the counts
  bool markdown = false;
  std::vector<std::string> names, files;
};

// False for an unknown flag, a name without a file, or no pair at all.
inline bool ParseToolArguments(int argc, char** argv, ToolArguments& a) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--skip") == 0 && i + 1 < argc) {
      a.skip = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--markdown") == 0) {
      a.markdown = true;
    } else if (argv[i][0] == '-' || i + 1 >= argc) {
      return false;
    } else {
      a.names.push_back(argv[i]);
      a.files.push_back(argv[++i]);
    }
  }
  return !a.names.empty();
}

// The tables that replaying games needs; the engine's files are not read.
inline void InitReplayTables() {
  InitBoardTables();
  InitEvalTables();
}

struct PlayerGame {
  PgnGame game;
  int colour;
};

// The games of the file in which name plays. A game holding a word that is no
// legal move is reported on standard error and left out. False when the file
// cannot be read or such a game was found.
inline bool GamesOfPlayer(const char* tool, const std::string& file, const std::string& name,
                          std::vector<PlayerGame>& out) {
  std::vector<PgnGame> games;
  if (!ReadPgnFile(file.c_str(), games)) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, file.c_str());
    return false;
  }
  bool ok = true;
  for (size_t g = 0; g < games.size(); g++) {
    const int colour = ColourOf(games[g], name);
    if (colour < 0) continue;
    if (!games[g].complete) {
      std::fprintf(stderr, "%s: %s game %zu: \"%s\" is no legal move; game left out\n", tool,
                   file.c_str(), g + 1, games[g].bad_word.c_str());
      ok = false;
      continue;
    }
    out.push_back(PlayerGame{games[g], colour});
  }
  return ok;
}
