// The board record, FEN setup, move text, making and unmaking moves and the
// draw tests. This is the chief header of the board: it pulls in the basic
// types, the tables and the move generator.
#pragma once

#include "board/tables.h"
#include "board/types.h"

enum { HISTORY_SIZE = 256 };

struct Position {
  Bitboard colour_bb[2];
  Bitboard type_bb[6];
  int32_t piece_count[2][6];
  int32_t game_phase;
  int32_t board[64];
  int32_t king_square[2];
  int32_t material[2];
  int32_t pst_mg[2];
  int32_t pst_eg[2];
  int32_t side_to_move;
  int32_t castle_flags;
  int32_t ep_square;
  int32_t reversible_plies;
  int32_t history_len;
  uint64_t key;
  uint64_t pawns_key;
  // Where the kings and rooks castle from in this game, and whether moves
  // and rights are written as Chess960 has them: castling as the king
  // taking its own rook (e1h1), rights by the rook's file (HAha).
  CastlingSetup castling;
  bool chess960;
  uint64_t history_keys[HISTORY_SIZE];
};

struct UndoInfo {
  int32_t captured_type;
  int32_t castle_flags;
  int32_t ep_square;
  int32_t reversible_plies;
  uint64_t key;
  uint64_t pawns_key;
};

inline Bitboard Occupancy(const Position& pos) {
  return pos.colour_bb[WHITE] | pos.colour_bb[BLACK];
}
inline Bitboard Pieces(const Position& pos, int colour, int type) {
  return pos.colour_bb[colour] & pos.type_bb[type];
}

uint64_t ComputeKey(const Position& pos);
uint64_t ComputePawnsKey(const Position& pos);

// Whether every incremental field (bitboards, piece counts, material, game
// phase, piece-square sums, king squares and both keys) equals its value
// computed afresh from the board array. Make and unmake check it in builds
// with assertions.
bool IncrementalFieldsMatch(const Position& pos);

// Recomputes the material, game phase and piece-square sums from the board
// array: after the piece values or piece-square tables change, a position
// set up before holds the old sums.
void RecountPieceSums(Position& pos);

extern const char START_FEN[];

// Sets every field of the position from the FEN text; the half-move clock,
// when given, becomes the reversible-ply counter (the key history starts
// empty). With chess960 the castling field may name the castling rooks by
// file (HAha) as well as by KQkq (the outermost rook on that side of the
// king), the kings and rooks may start on any square of their first rank,
// and the position writes its castling moves and rights the Chess960 way;
// otherwise castling needs the king on e1 or e8 and the rook in its corner. Text that does not
// describe a playable position (bad placement, unknown letters, a side to move other than "w" or
// "b", not exactly one king a side, more material than a game can reach, pawns on the first or last
// rank, the side not to move in check) is refused: the function returns false and leaves the
// position as it was.
bool SetupFromFen(Position& pos, const char* text, bool chess960 = false);

// The first four fields of the position's FEN (placement, side to move,
// castling rights, en-passant square), which SetupFromFen reads back; the
// position keeps no move number. out must hold FEN_FIELDS_SIZE characters.
enum { FEN_FIELDS_SIZE = 96 };
void WriteFenFields(const Position& pos, char* out);

// The square named by the first two characters of the text, a file letter
// and a rank digit ("a1" .. "h8"); NO_SQUARE when they name no square. The
// second character is read only when the first is a file letter, so a text
// of one character is safe.
int ParseSquare(const char* name);

// The name of a square ("a1" .. "h8"), two letters and a NUL.
const char* SquareName(int square);

// Reads a move in coordinate text (e2e4, e7e8q) for the position and gives it
// its kind. No legality test; the text must have at least four characters and
// name squares on the board, otherwise the result is 0. Castling is the king's
// move of two squares (e1g1); in a Chess960 position it is the king taking its
// own castling rook (e1h1), and the two-square form is read too where it
// names the same castling.
Move TextToMove(const Position& pos, const char* text);

// Writes 4 or 5 characters and a NUL: castling as the king's move to its
// destination (e1g1).
void MoveToText(Move move, char* buffer);

// The same for the move of the position as the interface reads it: in a
// Chess960 position castling is written as the king taking its rook (e1h1).
void MoveToText(const Position& pos, Move move, char* buffer);

// The key the position will have after the move, without making it; the
// search uses it to start loading the child's table entry early.
uint64_t KeyAfterMove(const Position& pos, Move move);

// The same for a null move.
inline uint64_t KeyAfterNullMove(const Position& pos) {
  return ~(pos.ep_square != NO_SQUARE ? pos.key ^ EpKey[pos.ep_square & 7] : pos.key);
}

void MakeMove(Position& pos, Move move, UndoInfo& undo);
void UnmakeMove(Position& pos, Move move, const UndoInfo& undo);
void MakeNullMove(Position& pos, UndoInfo& undo);
void UnmakeNullMove(Position& pos, const UndoInfo& undo);

bool IsRepetition(const Position& pos);

// Plays a game move given as text if it is a legal move of the position, and
// starts the key history afresh after an irreversible move. Returns false
// (position unchanged) for a word that is no legal move.
bool PlayGameMove(Position& pos, const char* text);

#include "board/movegen.h"
