// Lookup tables built once at start-up (line masks, attack tables for every
// piece kind, the castle-rights mask and the Zobrist keys) and the castling
// rules they and the rest of the board are built from.
#pragma once

#include "board/types.h"

extern Bitboard DiagMask[64];      // a1-h8 direction
extern Bitboard AntiDiagMask[64];  // h1-a8 direction

// Slider attacks along one line, [square][6-bit inner-occupancy index].
extern Bitboard RankAttackTable[64][64];
extern Bitboard FileAttackTable[64][64];
extern Bitboard DiagAttackTable[64][64];
extern Bitboard AntiDiagAttackTable[64][64];

extern Bitboard PawnAttackTable[2][64];
extern Bitboard KnightAttackTable[64];
extern Bitboard KingAttackTable[64];
extern Bitboard EmptyBishopAttacks[64];
extern Bitboard EmptyRookAttacks[64];

// The squares strictly between two squares on one rank, file or diagonal,
// and the whole line through both; empty when they share no line.
extern Bitboard BetweenMask[64][64];
extern Bitboard LineMask[64][64];

extern int CastleRightsMask[64];

// One castling move: the right that allows it, its letter in FEN, the
// king's and the rook's squares, the squares between them that must be
// empty, and the squares that must not be attacked (the king's own and the
// one it passes; its destination is left to the legality test after the
// move). The rook's presence is implied by the right.
struct CastlingRule {
  int colour;
  int right;
  char letter;
  int king_from, king_to;
  int rook_from, rook_to;
  Bitboard must_be_empty;
  Bitboard must_be_safe;
};

// By the right's bit number: white short, white long, black short, black
// long (the order of the FEN letters, and short before long for each side).
// clang-format off
inline constexpr CastlingRule CASTLING_RULES[4] = {
  {WHITE, CASTLE_WHITE_SHORT, 'K', E1, G1, H1, F1, SquareBit(F1) | SquareBit(G1),
   SquareBit(E1) | SquareBit(F1)},
  {WHITE, CASTLE_WHITE_LONG, 'Q', E1, C1, A1, D1, SquareBit(B1) | SquareBit(C1) | SquareBit(D1),
   SquareBit(E1) | SquareBit(D1)},
  {BLACK, CASTLE_BLACK_SHORT, 'k', E8, G8, H8, F8, SquareBit(F8) | SquareBit(G8),
   SquareBit(E8) | SquareBit(F8)},
  {BLACK, CASTLE_BLACK_LONG, 'q', E8, C8, A8, D8, SquareBit(B8) | SquareBit(C8) | SquareBit(D8),
   SquareBit(E8) | SquareBit(D8)},
};
// clang-format on

// The rule of a castling move, by the king's destination (g1, c1, g8, c8).
inline const CastlingRule& CastlingRuleOf(int king_to) {
  return CASTLING_RULES[2 * (king_to >> 5) + (FileOf(king_to) == 2)];
}

extern uint64_t PieceKey[12][64];
extern uint64_t CastleKey[16];
extern uint64_t EpKey[8];

// Phase weight by piece type (index NO_TYPE included).
extern const int PhaseWeight[7];

// Fills every table above. Runs once before any position is set up.
void InitBoardTables();

inline Bitboard RookAttacks(Bitboard occ, int s) {
  int f = s & 7, r = s >> 3;
  int rank_index = (int)((occ >> (8 * r + 1)) & 63);
  int file_index = (int)((((occ >> f) & 0x0001010101010101ULL) * 0x0204081020408000ULL) >> 58);
  return RankAttackTable[s][rank_index] | FileAttackTable[s][file_index];
}

inline Bitboard BishopAttacks(Bitboard occ, int s) {
  int diag_index = (int)(((occ & DiagMask[s]) * 0x0202020202020202ULL) >> 58);
  int anti_index = (int)(((occ & AntiDiagMask[s]) * 0x0202020202020202ULL) >> 58);
  return DiagAttackTable[s][diag_index] | AntiDiagAttackTable[s][anti_index];
}

inline Bitboard QueenAttacks(Bitboard occ, int s) {
  return RookAttacks(occ, s) | BishopAttacks(occ, s);
}
