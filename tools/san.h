// Reading standard algebraic notation (SAN) with the engine's own move
// generator, and the entry layout of Scid's ECO classification file. Header
// only, so that every program under tools/ and the tests can include it
// without a library of their own.
//
// SAN is matched, not parsed into squares and trusted: the legal moves of the
// position are generated and the one move that fits the piece letter, the
// destination, any disambiguating file or rank, the capture mark and the
// promotion piece is taken. Text that fits no legal move or more than one is
// refused, so a converted line is always a legal game.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"

enum {
  SAN_OK = 0,
  SAN_UNREADABLE = 1,  // the text is no SAN move at all
  SAN_NO_MATCH = 2,    // well-formed, but no legal move fits
  SAN_AMBIGUOUS = 3,   // more than one legal move fits
};

inline const char* SanStatusText(int status) {
  switch (status) {
    case SAN_OK:
      return "ok";
    case SAN_UNREADABLE:
      return "unreadable";
    case SAN_NO_MATCH:
      return "no legal move fits";
    default:
      return "ambiguous";
  }
}

// Skips a leading move number ("1.", "12...", the "1." of "1.e4"). Digits
// count as a move number only when a dot follows them, so "0-0" is kept.
// The result is empty when the word was nothing but a move number.
inline const char* SkipMoveNumber(const char* word) {
  const char* p = word;
  while (*p >= '0' && *p <= '9') p++;
  if (p == word || *p != '.') return word;
  while (*p == '.') p++;
  return p;
}

inline int SanPieceType(char letter) {
  switch (letter) {
    case 'N':
      return KNIGHT;
    case 'B':
      return BISHOP;
    case 'R':
      return ROOK;
    case 'Q':
      return QUEEN;
    case 'K':
      return KING;
    default:
      return NO_TYPE;
  }
}

// Finds the legal move of pos that the SAN text names and stores it in *move.
// Accepted: piece letters NBRQK (none for a pawn), an optional file, rank or
// square to disambiguate, an optional capture mark "x", the destination, a
// promotion as "=Q" or "Q" (either case after "="), castling as "O-O" /
// "O-O-O" or with zeros, and any trailing "+", "#", "!" and "?" marks. When
// "x" is written the move must capture. Returns one of the SAN_ codes; *move
// is set only for SAN_OK.
inline int SanToMove(Position& pos, const char* text, Move* move) {
  char core[16];
  int length = 0;
  for (const char* p = text; *p != 0; p++) {
    if (length >= (int)sizeof(core) - 1) return SAN_UNREADABLE;
    core[length++] = *p;
  }
  while (length > 0 && std::strchr("+#!?", core[length - 1]) != nullptr) length--;
  core[length] = 0;
  if (length < 2) return SAN_UNREADABLE;

  Move legal[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, legal);

  // Castling: the king's two-square move of the matching wing.
  if (std::strcmp(core, "O-O") == 0 || std::strcmp(core, "0-0") == 0 ||
      std::strcmp(core, "O-O-O") == 0 || std::strcmp(core, "0-0-0") == 0) {
    const int to_file = length == 3 ? 6 : 2;
    int found = 0;
    for (int i = 0; i < count; i++) {
      if (MoveKind(legal[i]) == MOVE_CASTLE && FileOf(MoveTo(legal[i])) == to_file) {
        *move = legal[i];
        found++;
      }
    }
    return found == 1 ? SAN_OK : found == 0 ? SAN_NO_MATCH : SAN_AMBIGUOUS;
  }

  int type = PAWN;
  int start = 0;
  if (SanPieceType(core[0]) != NO_TYPE) {
    type = SanPieceType(core[0]);
    start = 1;
  }

  // Promotion piece at the end: "=Q", "=q" or a bare "Q" after the square.
  int promotion = NO_TYPE;
  if (length - start >= 3 && core[length - 2] == '=') {
    char letter = core[length - 1];
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 'a' + 'A');
    promotion = SanPieceType(letter);
    if (promotion == NO_TYPE || promotion == KING) return SAN_UNREADABLE;
    length -= 2;
  } else if (type == PAWN && length >= 3 && SanPieceType(core[length - 1]) != NO_TYPE) {
    promotion = SanPieceType(core[length - 1]);
    if (promotion == KING) return SAN_UNREADABLE;
    length -= 1;
  }

  // What is left between the piece letter and the end: [file][rank][x]square.
  int from_file = -1, from_rank = -1;
  bool capture = false;
  if (length - start < 2) return SAN_UNREADABLE;
  const int to = ParseSquare(core + length - 2);
  if (to == NO_SQUARE) return SAN_UNREADABLE;
  int p = start;
  if (p < length - 2 && core[p] >= 'a' && core[p] <= 'h') from_file = core[p++] - 'a';
  if (p < length - 2 && core[p] >= '1' && core[p] <= '8') from_rank = core[p++] - '1';
  if (p < length - 2 && core[p] == 'x') {
    capture = true;
    p++;
  }
  if (p != length - 2) return SAN_UNREADABLE;
  if (promotion != NO_TYPE && type != PAWN) return SAN_UNREADABLE;
  if (type == PAWN && capture && from_file < 0) return SAN_UNREADABLE;  // "xd5"

  int found = 0;
  for (int i = 0; i < count; i++) {
    const Move m = legal[i];
    const int from = MoveFrom(m);
    if (MoveTo(m) != to || PieceType(pos.board[from]) != type) continue;
    if (from_file >= 0 && FileOf(from) != from_file) continue;
    if (type == PAWN && from_file < 0 && FileOf(from) != FileOf(to)) continue;  // a push
    if (from_rank >= 0 && RankOf(from) != from_rank) continue;
    if (MoveKind(m) == MOVE_CASTLE) continue;  // castling is written O-O
    const bool takes = pos.board[to] != NO_PIECE || MoveKind(m) == MOVE_EN_PASSANT;
    if (capture && !takes) continue;
    if (IsPromotion(m)) {
      const int kind_type = KNIGHT + (MoveKind(m) - MOVE_PROMOTE_KNIGHT);
      if (kind_type != promotion) continue;
    } else if (promotion != NO_TYPE) {
      continue;
    }
    *move = m;
    found++;
  }
  return found == 1 ? SAN_OK : found == 0 ? SAN_NO_MATCH : SAN_AMBIGUOUS;
}

// The outcome of converting a line of SAN moves from the start position.
struct SanLine {
  int status;            // SAN_OK or the code of the first bad word
  int plies;             // moves converted (all of them when status is SAN_OK)
  std::string moves;     // coordinate text of those moves, single blanks between
  std::string bad_word;  // the first word that failed, when status is not SAN_OK
};

// Converts SAN text ("1.e4 e5 2.Nf3 Nc6") played from the start position.
// Words are cut at blanks and tabs; move numbers are skipped; the word "*" or
// a game result ends the line. Conversion stops at the first bad word.
inline SanLine ConvertSanLine(const char* text) {
  SanLine line = {SAN_OK, 0, std::string(), std::string()};
  Position pos;
  SetupFromFen(pos, START_FEN);
  const char* p = text;
  while (true) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (*p == 0) break;
    const char* begin = p;
    while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') p++;
    const std::string word(begin, p);
    if (word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2") break;
    const char* san = SkipMoveNumber(word.c_str());
    if (*san == 0) continue;
    Move move = 0;
    const int status = SanToMove(pos, san, &move);
    if (status != SAN_OK) {
      line.status = status;
      line.bad_word = word;
      break;
    }
    char buffer[8];
    MoveToText(move, buffer);
    if (line.plies > 0) line.moves += ' ';
    line.moves += buffer;
    line.plies++;
    UndoInfo undo;
    MakeMove(pos, move, undo);
    if (pos.reversible_plies == 0) pos.history_len = 0;
  }
  return line;
}

// One entry of Scid's ECO file: a code, a quoted name and SAN moves ending at
// "*", possibly spread over several lines.
struct EcoEntry {
  int line_number;  // the line on which the entry begins (from 1)
  bool complete;    // false when the file ended before the entry's "*"
  std::string code;
  std::string name;
  std::string moves;  // the SAN text between the name and the "*"
};

// The next line of text from pos on, without its line end (LF or CR LF);
// pos moves past it. False at the end of the text.
inline bool NextTextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  size_t end = text.find('\n', pos);
  if (end == std::string::npos) end = text.size();
  line = text.substr(pos, end - pos);
  pos = end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Splits the text of an ECO file into entries. Lines beginning with "#" are
// comments and blank lines separate nothing; an entry runs from its code to
// the first "*" after its quoted name, which may be lines later.
inline std::vector<EcoEntry> SplitEcoText(const std::string& text) {
  std::vector<EcoEntry> entries;
  EcoEntry entry;
  bool open = false, in_name = false, name_done = false;
  int line_number = 0;
  size_t pos = 0;
  std::string line;
  while (NextTextLine(text, pos, line)) {
    line_number++;
    if (!line.empty() && line[0] == '#') continue;
    size_t i = 0;
    while (i < line.size()) {
      if (!open) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i >= line.size()) break;
        entry = EcoEntry{line_number, false, std::string(), std::string(), std::string()};
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
          entry.code += line[i++];
        open = true;
        in_name = name_done = false;
        continue;
      }
      const char c = line[i++];
      if (in_name) {
        if (c == '"') {
          in_name = false;
          name_done = true;
        } else {
          entry.name += c;
        }
      } else if (c == '"' && !name_done) {
        in_name = true;
      } else if (c == '*') {
        entry.complete = true;
        entries.push_back(entry);
        open = false;
      } else {
        entry.moves += c;
      }
    }
    if (open) {
      if (in_name)
        entry.name += ' ';
      else
        entry.moves += ' ';
    }
  }
  if (open) entries.push_back(entry);
  return entries;
}
