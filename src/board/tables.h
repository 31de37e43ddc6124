// Lookup tables built once at start-up: line masks, attack tables for every
// piece kind, the castle-rights mask and the Zobrist keys.
#pragma once

#include "board/types.h"

extern Bitboard RankMask[64];
extern Bitboard FileMask[64];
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

extern int CastleRightsMask[64];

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
