// Pseudo-legal move generation in two disjoint families (captures and
// promotions; everything else), attack queries and the pseudo-legality test.
#pragma once

#include "board/position.h"
#include "board/tables.h"
#include "board/types.h"

// Whether one of the given attackers reaches square s on the occupancy occ:
// pawns (of colour pawn_colour), knights, kings, and the bishops or queens
// (diagonal) and rooks or queens (straight) whose lines occ leaves open. Every
// attack test of the board asks it, each with the pieces and occupancy of the
// position it has in mind, so it is inline. A slider's lines are looked up
// only when one stands on them at all.
inline bool AttackersReach(int s, int pawn_colour, Bitboard pawns, Bitboard knights, Bitboard kings,
                           Bitboard diagonal, Bitboard straight, Bitboard occ) {
  if (PawnAttackTable[pawn_colour ^ 1][s] & pawns) return true;
  if (KnightAttackTable[s] & knights) return true;
  if (KingAttackTable[s] & kings) return true;
  if ((EmptyBishopAttacks[s] & diagonal) && (BishopAttacks(occ, s) & diagonal)) return true;
  return (EmptyRookAttacks[s] & straight) && (RookAttacks(occ, s) & straight);
}

bool IsAttacked(const Position& pos, int square, int by_colour);
bool SideInCheck(const Position& pos);
bool LeftKingAttacked(const Position& pos);
// For a pseudo-legal move of the position: whether it attacks the opponent's
// king, directly or by uncovering a line, the same answer as SideInCheck
// after MakeMove gives, found without making the move.
bool GivesCheck(const Position& pos, Move move);
bool IsPseudoLegal(const Position& pos, Move move);

// For a pseudo-legal move of the position: whether the move leaves the
// mover's king unattacked, the same answer as LeftKingAttacked after MakeMove
// gives (inverted), found without making the move. in_check must be
// SideInCheck of the position. Inline: the search asks it for every move.
inline bool MoveIsLegal(const Position& pos, Move move, int in_check) {
  const int side = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  // Out of check, a piece other than the king that stands on none of the
  // king's lines cannot uncover an attack on it (en passant also removes the
  // captured pawn, so it takes the full test).
  const int own_king = pos.king_square[side];
  if (!in_check && from != own_king && kind != MOVE_EN_PASSANT &&
      !((EmptyBishopAttacks[own_king] | EmptyRookAttacks[own_king]) & SquareBit(from)))
    return true;
  // The board as the move leaves it, as far as the enemy's attacks see it:
  // the occupancy, and the enemy pieces without the one taken.
  Bitboard occ = (Occupancy(pos) ^ SquareBit(from)) | SquareBit(to);
  Bitboard enemy = pos.colour_bb[side ^ 1] & ~SquareBit(to);
  if (kind == MOVE_CASTLE) {
    // Set, not toggled: in Chess960 the king and the rook may start on
    // each other's destination or stay where they are.
    const CastlingRule& castling = pos.castling.rules[CastlingIndex(to)];
    occ = (Occupancy(pos) & ~(SquareBit(from) | SquareBit(castling.rook_from))) | SquareBit(to) |
          SquareBit(castling.rook_to);
  } else if (kind == MOVE_EN_PASSANT) {
    occ ^= SquareBit(to ^ 8);
    enemy &= ~SquareBit(to ^ 8);
  }
  const int k = from == own_king ? to : own_king;
  return !AttackersReach(k, side ^ 1, enemy & pos.type_bb[PAWN], enemy & pos.type_bb[KNIGHT],
                         enemy & pos.type_bb[KING],
                         enemy & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]),
                         enemy & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]), occ);
}

// Each writes from list and returns the slot just past its last move.
Move* GenerateCaptureMoves(const Position& pos, Move* list);
Move* GenerateQuietMoves(const Position& pos, Move* list);

// The one legality test for a move from anywhere (a book file, the table,
// text): whether it is pseudo-legal here and leaves the mover's own king
// unattacked. A pseudo-legal move can ignore a check, and the king capture
// that may follow leaves a position without a king.
bool IsLegalMove(const Position& pos, Move move);

// All legal moves in generation order (captures first); returns the count.
int GenerateLegalMoves(const Position& pos, Move* list);

// The number of legal moves, counted from attack sets, pins and checks
// without listing the moves: the same count as GenerateLegalMoves, for the
// last ply of perft.
int CountLegalMoves(const Position& pos);
