// Pseudo-legal move generation in two disjoint families (captures and
// promotions; everything else), attack queries and the pseudo-legality test.
#pragma once

#include "board/tables.h"
#include "board/types.h"

struct Position;

// Memo of slider attack sets per square, keyed by the occupancy masked to the
// piece's empty-board lines; shared by the generators and the evaluation.
struct AttackCache {
  Bitboard bishop_occ[64];
  Bitboard bishop_attacks[64];
  Bitboard rook_occ[64];
  Bitboard rook_attacks[64];
};
extern AttackCache Cache;

void InitAttackCache();

inline Bitboard CachedBishopAttacks(Bitboard occ, int s) {
  Bitboard relevant = occ & EmptyBishopAttacks[s];
  if (relevant != Cache.bishop_occ[s]) {
    Cache.bishop_occ[s] = relevant;
    Cache.bishop_attacks[s] = BishopAttacks(occ, s);
  }
  return Cache.bishop_attacks[s];
}

inline Bitboard CachedRookAttacks(Bitboard occ, int s) {
  Bitboard relevant = occ & EmptyRookAttacks[s];
  if (relevant != Cache.rook_occ[s]) {
    Cache.rook_occ[s] = relevant;
    Cache.rook_attacks[s] = RookAttacks(occ, s);
  }
  return Cache.rook_attacks[s];
}

int IsAttacked(const Position& pos, int square, int by_colour);
int SideInCheck(const Position& pos);
int LeftKingAttacked(const Position& pos);
int IsPseudoLegal(const Position& pos, Move move);

// For a pseudo-legal move of the position: 1 when the move does not leave the
// mover's king attacked, the same answer as LeftKingAttacked after MakeMove
// gives (inverted), found without making the move. in_check must be
// SideInCheck of the position.
int MoveIsLegal(const Position& pos, Move move, int in_check);

// Each writes from list and returns the slot just past its last move.
Move* GenerateCaptureMoves(const Position& pos, Move* list);
Move* GenerateQuietMoves(const Position& pos, Move* list);

// The one legality test for a move from anywhere (a book file, the table,
// text): whether it is pseudo-legal here and leaves the mover's own king
// unattacked. A pseudo-legal move can ignore a check, and the king capture
// that may follow leaves a position without a king.
int IsLegalMove(const Position& pos, Move move);

// All legal moves in generation order (captures first); returns the count.
int GenerateLegalMoves(const Position& pos, Move* list);
