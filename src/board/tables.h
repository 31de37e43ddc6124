// Lookup tables built once at start-up (line masks, attack tables for every
// piece kind, the Zobrist keys) and the castling rules of a game.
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

// One castling move: the right that allows it, its letter in a standard
// FEN, the king's and the rook's squares before and after, the squares that
// must be empty (those the king and the rook cross or land on, but for the
// two of them), and the squares that must not be attacked (the king's own
// and those it passes; its destination is left to the legality test after
// the move, which sees the rook on its new square). The rook's presence is
// implied by the right. In standard chess the king starts on e1 or e8 and
// the rooks in the corners; in Chess960 they start wherever the game's
// first position put them, and the king or the rook may already stand on
// its destination.
struct CastlingRule {
  int colour;
  int right;
  char letter;
  int king_from, king_to;
  int rook_from, rook_to;
  Bitboard must_be_empty;
  Bitboard must_be_safe;
};

// The castling of one game, which every position of the game carries: the
// rules by the right's bit number (white short, white long, black short,
// black long: the order of the FEN letters, and short before long for each
// side); the rights that a move from or to each square ends (the rights
// whose king or rook starts there); and the key of every set of rights,
// which for a rook outside its corner also covers the rook's file, so that
// two positions alike but for which rook may castle never share a key.
struct CastlingSetup {
  CastlingRule rules[4];
  uint8_t rights_mask[64];
  uint64_t keys[16];
};

// The castling of standard chess (filled by InitBoardTables).
extern CastlingSetup StandardCastling;

// Fills a castling setup: king_from by colour, rook_from by right. A rule
// whose squares are not given (NO_SQUARE) keeps the standard squares; its
// right must then never be held.
void BuildCastlingSetup(CastlingSetup& setup, const int king_from[2], const int rook_from[4]);

// The rule of a castling move, by the king's destination (g1, c1, g8, c8):
// its index in CastlingSetup::rules.
inline int CastlingIndex(int king_to) {
  return 2 * (king_to >> 5) + (FileOf(king_to) == 2);
}

extern uint64_t PieceKey[12][64];
extern uint64_t CastleKey[16];
extern uint64_t EpKey[8];
// The part of a castling key that names a castling rook's file, by right
// and file; 0 for the corner files, so that a standard position's key is
// the rights' key alone.
extern uint64_t CastleRookFileKey[4][8];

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
