// Pseudo-legal move generation in two disjoint families (captures and
// promotions; everything else), attack queries and the pseudo-legality test.
#pragma once

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"

int IsAttacked(const Position& pos, int square, int by_colour);
int SideInCheck(const Position& pos);
int LeftKingAttacked(const Position& pos);
// For a pseudo-legal move of the position: 1 when it attacks the opponent's
// king, directly or by uncovering a line, the same answer as SideInCheck
// after MakeMove gives, found without making the move.
int GivesCheck(const Position& pos, Move move);
int IsPseudoLegal(const Position& pos, Move move);

// For a pseudo-legal move of the position: 1 when the move does not leave the
// mover's king attacked, the same answer as LeftKingAttacked after MakeMove
// gives (inverted), found without making the move. in_check must be
// SideInCheck of the position. Inline: the search asks it for every move.
inline int MoveIsLegal(const Position& pos, Move move, int in_check) {
  const int side = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  // Out of check, a piece other than the king that stands on none of the
  // king's lines cannot uncover an attack on it (en passant also removes the
  // captured pawn, so it takes the full test).
  const int own_king = pos.king_square[side];
  if (!in_check && from != own_king && kind != MOVE_EN_PASSANT &&
      !((EmptyBishopAttacks[own_king] | EmptyRookAttacks[own_king]) & SquareBit(from)))
    return 1;
  // The board as the move leaves it, as far as the enemy's attacks see it:
  // the occupancy, and the enemy pieces without the one taken.
  Bitboard occ = (Occupancy(pos) ^ SquareBit(from)) | SquareBit(to);
  Bitboard enemy = pos.colour_bb[side ^ 1] & ~SquareBit(to);
  if (kind == MOVE_CASTLE) {
    const CastlingRule& castling = CastlingRuleOf(to);
    occ ^= SquareBit(castling.rook_from) | SquareBit(castling.rook_to);
  } else if (kind == MOVE_EN_PASSANT) {
    occ ^= SquareBit(to ^ 8);
    enemy &= ~SquareBit(to ^ 8);
  }
  const int k = from == own_king ? to : own_king;
  if (PawnAttackTable[side][k] & enemy & pos.type_bb[PAWN]) return 0;
  if (KnightAttackTable[k] & enemy & pos.type_bb[KNIGHT]) return 0;
  if (KingAttackTable[k] & enemy & pos.type_bb[KING]) return 0;
  const Bitboard diagonal = enemy & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]);
  if ((EmptyBishopAttacks[k] & diagonal) && (BishopAttacks(occ, k) & diagonal)) return 0;
  const Bitboard straight = enemy & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
  if ((EmptyRookAttacks[k] & straight) && (RookAttacks(occ, k) & straight)) return 0;
  return 1;
}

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

// The number of legal moves, counted from attack sets, pins and checks
// without listing the moves: the same count as GenerateLegalMoves, for the
// last ply of perft.
int CountLegalMoves(const Position& pos);
