// Basic codes shared by the whole engine: squares, colours, pieces, bitboards,
// the move word, score constants and the bit utilities.
#pragma once

#include <cstdint>

typedef uint64_t Bitboard;
typedef int Move;

enum { WHITE = 0, BLACK = 1 };
enum { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5, NO_TYPE = 6 };
enum { NO_PIECE = 12 };
enum { NO_SQUARE = 64 };

// Piece code = type * 2 + colour; the letter of code c is PIECE_LETTERS[c].
extern const char PIECE_LETTERS[13];
inline int PieceType(int code) {
  return code >> 1;
}
inline int PieceColour(int code) {
  return code & 1;
}
inline int MakePiece(int colour, int type) {
  return type * 2 + colour;
}

// Square names, a1 = 0 .. h8 = 63.
// clang-format off
enum : int {
  A1 = 0, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// Files and ranks as sets; the other files and ranks are these shifted.
const Bitboard FILE_A = 0x0101010101010101ULL;
const Bitboard FILE_H = FILE_A << 7;
const Bitboard RANK_1 = 0xFFULL;
const Bitboard RANK_2 = RANK_1 << 8;
const Bitboard RANK_7 = RANK_1 << 48;
const Bitboard RANK_8 = RANK_1 << 56;

inline int FileOf(int square) {
  return square & 7;
}
inline int RankOf(int square) {
  return square >> 3;
}

enum {
  CASTLE_WHITE_SHORT = 1,
  CASTLE_WHITE_LONG = 2,
  CASTLE_BLACK_SHORT = 4,
  CASTLE_BLACK_LONG = 8,
};

// Move word: bits 0-5 from, 6-11 to, 12-15 kind.
enum {
  MOVE_NORMAL = 0,
  MOVE_CASTLE = 1,
  MOVE_EN_PASSANT = 2,
  MOVE_DOUBLE_PUSH = 3,
  MOVE_PROMOTE_KNIGHT = 4,
  MOVE_PROMOTE_BISHOP = 5,
  MOVE_PROMOTE_ROOK = 6,
  MOVE_PROMOTE_QUEEN = 7,
};

enum { NO_MOVE = 0 };

inline int MoveFrom(Move m) {
  return m & 63;
}
inline int MoveTo(Move m) {
  return (m >> 6) & 63;
}
inline int MoveKind(Move m) {
  return m >> 12;
}
inline bool IsPromotion(Move m) {
  return (m & 0x4000) != 0;
}
inline Move MakeMoveWord(int from, int to, int kind) {
  return from + (to << 6) + (kind << 12);
}

// Room in every move list. A position that FEN setup accepts has at most
// 9 queens, 2 rooks, 2 bishops, 2 knights and a king per side, which bounds
// the pseudo-legal moves well below this.
enum { MAX_MOVES = 384 };
enum { MAX_PLY = 64 };

// Scores, from the side to move's view. Being mated n plies from the root
// scores n - SCORE_MATE; a score of SCORE_MATE_BOUND or more (or of minus
// that or less) is a mate, and every other score, the evaluation's among
// them, lies within plus or minus SCORE_NON_MATE_MAX.
enum {
  SCORE_INFINITE = 32765,
  SCORE_MATE = 32000,
  SCORE_MATE_BOUND = 30000,
  SCORE_NON_MATE_MAX = SCORE_MATE_BOUND - 1,
  SCORE_DRAW = 0,
};

inline bool IsMateScore(int score) {
  return score >= SCORE_MATE_BOUND || score <= -SCORE_MATE_BOUND;
}

enum { DEPTH_UNIT = 4 };

extern int BitIndex[64];

// The lowest set square; 0 for an empty set. The compilers' count of
// trailing zeros is a bit-scan instruction on every target; the table lookup
// gives the same squares elsewhere.
inline int LowestSquare(Bitboard b) {
#if defined(__GNUC__)
  return b ? __builtin_ctzll(b) : 0;
#else
  return BitIndex[((b & (0 - b)) * 0x0218A392CD3D5DBFULL) >> 58];
#endif
}

inline int PopLowest(Bitboard& b) {
  int s = LowestSquare(b);
  b &= b - 1;
  return s;
}

// Whether the processor counts bits in one instruction (set at start-up,
// where the build does not already assume it).
extern bool CpuHasPopcnt;

// The builtin is used only where it is a few instructions (x86 with POPCNT,
// 64-bit ARM, WebAssembly); elsewhere it would be a library call doing the
// same as the portable count below. A 64-bit x86 build for every processor
// still uses the instruction when the processor has it (nearly all since
// 2008): the test of the flag always goes the same way, so it costs next to
// nothing.
inline int PopCount(Bitboard b) {
#if defined(__GNUC__) && (defined(__POPCNT__) || defined(__aarch64__) || defined(__wasm__))
  return __builtin_popcountll(b);
#else
#if defined(__GNUC__) && defined(__x86_64__)
  if (CpuHasPopcnt) {
    Bitboard n;
    __asm__("popcnt %1, %0" : "=r"(n) : "r"(b) : "cc");
    return (int)n;
  }
#endif
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return (int)((b * 0x0101010101010101ULL) >> 56);
#endif
}

inline constexpr Bitboard SquareBit(int square) {
  return 1ULL << square;
}
