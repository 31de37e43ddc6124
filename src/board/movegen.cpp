#include "board/movegen.h"

#include "board/board_internal.h"

namespace {

// Shifts a set towards rank 8 (positive) or rank 1 (negative).
inline Bitboard Shift(Bitboard b, int delta) {
  return delta > 0 ? b << delta : b >> -delta;
}

inline Move* EmitPromotions(Move* list, int from, int to) {
  *list++ = MakeMoveWord(from, to, MOVE_PROMOTE_QUEEN);
  *list++ = MakeMoveWord(from, to, MOVE_PROMOTE_KNIGHT);
  *list++ = MakeMoveWord(from, to, MOVE_PROMOTE_ROOK);
  *list++ = MakeMoveWord(from, to, MOVE_PROMOTE_BISHOP);
  return list;
}

inline Move* EmitPromotionSet(Move* list, Bitboard targets, int delta) {
  while (targets) {
    int to = PopLowest(targets);
    list = EmitPromotions(list, to - delta, to);
  }
  return list;
}

inline Move* EmitPawnSet(Move* list, Bitboard targets, int delta, int kind) {
  while (targets) {
    int to = PopLowest(targets);
    *list++ = MakeMoveWord(to - delta, to, kind);
  }
  return list;
}

inline Move* EmitTargets(Move* list, int from, Bitboard targets) {
  while (targets) *list++ = MakeMoveWord(from, PopLowest(targets), MOVE_NORMAL);
  return list;
}

// Knight, bishop, rook and queen moves onto the target mask, in that order.
Move* GeneratePieceMoves(const Position& pos, Move* list, Bitboard mask) {
  const int side = pos.side_to_move;
  const Bitboard occ = Occupancy(pos);
  Bitboard b = Pieces(pos, side, KNIGHT);
  while (b) {
    int from = PopLowest(b);
    list = EmitTargets(list, from, KnightAttackTable[from] & mask);
  }
  b = Pieces(pos, side, BISHOP);
  while (b) {
    int from = PopLowest(b);
    list = EmitTargets(list, from, BishopAttacks(occ, from) & mask);
  }
  b = Pieces(pos, side, ROOK);
  while (b) {
    int from = PopLowest(b);
    list = EmitTargets(list, from, RookAttacks(occ, from) & mask);
  }
  b = Pieces(pos, side, QUEEN);
  while (b) {
    int from = PopLowest(b);
    Bitboard targets = BishopAttacks(occ, from) | RookAttacks(occ, from);
    list = EmitTargets(list, from, targets & mask);
  }
  int k = pos.king_square[side];
  return EmitTargets(list, k, KingAttackTable[k] & mask);
}

// The right is held, the squares between king and rook are empty, and
// neither the king's square nor the one it passes is attacked. The
// destination is left to the legality test after the move.
bool CastlingAllowed(const Position& pos, const CastlingRule& castling) {
  if (!(pos.castle_flags & castling.right) || (Occupancy(pos) & castling.must_be_empty))
    return false;
  Bitboard safe = castling.must_be_safe;
  while (safe)
    if (IsAttacked(pos, PopLowest(safe), castling.colour ^ 1)) return false;
  return true;
}

}  // namespace

int IsAttacked(const Position& pos, int s, int c) {
  const Bitboard own = pos.colour_bb[c];
  if (PawnAttackTable[c ^ 1][s] & own & pos.type_bb[PAWN]) return 1;
  if (KnightAttackTable[s] & own & pos.type_bb[KNIGHT]) return 1;
  if (KingAttackTable[s] & own & pos.type_bb[KING]) return 1;
  // A slider's lines are looked up only when one stands on them at all.
  const Bitboard occ = Occupancy(pos);
  const Bitboard diagonal = own & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]);
  if ((EmptyBishopAttacks[s] & diagonal) && (BishopAttacks(occ, s) & diagonal)) return 1;
  const Bitboard straight = own & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
  if ((EmptyRookAttacks[s] & straight) && (RookAttacks(occ, s) & straight)) return 1;
  return 0;
}

int SideInCheck(const Position& pos) {
  int side = pos.side_to_move;
  return IsAttacked(pos, pos.king_square[side], side ^ 1);
}

int LeftKingAttacked(const Position& pos) {
  int mover = pos.side_to_move ^ 1;
  return IsAttacked(pos, pos.king_square[mover], mover ^ 1);
}

Move* GenerateCaptureMoves(const Position& pos, Move* list) {
  const int side = pos.side_to_move;
  const Bitboard enemy = pos.colour_bb[side ^ 1];
  const Bitboard empty = ~Occupancy(pos);
  const Bitboard pawns = Pieces(pos, side, PAWN);
  const int up = side == WHITE ? 8 : -8;
  const int toward_a = side == WHITE ? 7 : -9;
  const int toward_h = side == WHITE ? 9 : -7;
  const Bitboard promo = pawns & (side == WHITE ? RANK_7 : RANK_2);
  const Bitboard others = pawns & ~promo;

  list = EmitPromotionSet(list, Shift(promo & ~FILE_A, toward_a) & enemy, toward_a);
  list = EmitPromotionSet(list, Shift(promo & ~FILE_H, toward_h) & enemy, toward_h);
  list = EmitPromotionSet(list, Shift(promo, up) & empty, up);
  list = EmitPawnSet(list, Shift(others & ~FILE_A, toward_a) & enemy, toward_a, MOVE_NORMAL);
  list = EmitPawnSet(list, Shift(others & ~FILE_H, toward_h) & enemy, toward_h, MOVE_NORMAL);

  const int ep = pos.ep_square;
  if (ep != NO_SQUARE) {
    const int own_pawn = MakePiece(side, PAWN);
    // First the pawn on the h-side neighbour file, which captures toward a.
    if ((ep & 7) != 7 && pos.board[ep - toward_a] == own_pawn)
      *list++ = MakeMoveWord(ep - toward_a, ep, MOVE_EN_PASSANT);
    if ((ep & 7) != 0 && pos.board[ep - toward_h] == own_pawn)
      *list++ = MakeMoveWord(ep - toward_h, ep, MOVE_EN_PASSANT);
  }

  return GeneratePieceMoves(pos, list, enemy);
}

Move* GenerateQuietMoves(const Position& pos, Move* list) {
  const int side = pos.side_to_move;
  const Bitboard occ = Occupancy(pos);
  const Bitboard empty = ~occ;

  // 1. Castling, short before long.
  for (int i = 2 * side; i < 2 * side + 2; i++) {
    const CastlingRule& castling = CASTLING_RULES[i];
    if (CastlingAllowed(pos, castling))
      *list++ = MakeMoveWord(castling.king_from, castling.king_to, MOVE_CASTLE);
  }

  // 2. Double pushes, 3. single pushes.
  const Bitboard pawns = Pieces(pos, side, PAWN);
  const int up = side == WHITE ? 8 : -8;
  const Bitboard start = side == WHITE ? RANK_2 : RANK_7;
  const Bitboard promo_rank = side == WHITE ? RANK_7 : RANK_2;
  Bitboard one_step = Shift(pawns & start, up) & empty;
  list = EmitPawnSet(list, Shift(one_step, up) & empty, 2 * up, MOVE_DOUBLE_PUSH);
  list = EmitPawnSet(list, Shift(pawns & ~promo_rank, up) & empty, up, MOVE_NORMAL);

  // 4. and 5. Pieces, then the king.
  return GeneratePieceMoves(pos, list, empty);
}

int IsPseudoLegal(const Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int side = pos.side_to_move;
  if (kind > MOVE_PROMOTE_QUEEN) return 0;
  const int piece = pos.board[from];
  if (piece == NO_PIECE || (piece & 1) != side) return 0;
  const int target = pos.board[to];
  if (target != NO_PIECE && (target & 1) == side) return 0;
  const int type = piece >> 1;

  if (kind == MOVE_EN_PASSANT)
    return type == PAWN && to == pos.ep_square && (PawnAttackTable[side][from] & SquareBit(to));

  if (kind == MOVE_DOUBLE_PUSH) {
    const bool on_start = RankOf(from) == (side == WHITE ? 1 : 6);
    const bool forward = side == WHITE ? to == from + 16 : to == from - 16;
    return type == PAWN && on_start && forward && target == NO_PIECE &&
           pos.board[to ^ 8] == NO_PIECE;
  }

  if (kind == MOVE_CASTLE) {
    if (type != KING) return 0;
    for (int i = 2 * side; i < 2 * side + 2; i++) {
      const CastlingRule& castling = CASTLING_RULES[i];
      if (from == castling.king_from && to == castling.king_to)
        return CastlingAllowed(pos, castling);
    }
    return 0;
  }

  const bool promotion = kind >= MOVE_PROMOTE_KNIGHT;
  if (type == PAWN) {
    // A pawn on its last rank but one must promote, and only such a pawn may.
    const bool on_promo_rank = RankOf(from) == (side == WHITE ? 6 : 1);
    if (on_promo_rank != promotion) return 0;
    const int d = to - from;
    if (side == WHITE) {
      if (d == 8) return target == NO_PIECE;
      if (d == 7) return (from & 7) != 0 && target != NO_PIECE;
      if (d == 9) return (from & 7) != 7 && target != NO_PIECE;
      return 0;
    }
    if (d == -8) return target == NO_PIECE;
    if (d == -9) return (from & 7) != 0 && target != NO_PIECE;
    if (d == -7) return (from & 7) != 7 && target != NO_PIECE;
    return 0;
  }
  if (promotion) return 0;

  const Bitboard occ = Occupancy(pos);
  Bitboard attacks = 0;
  switch (type) {
    case KNIGHT:
      attacks = KnightAttackTable[from];
      break;
    case BISHOP:
      attacks = BishopAttacks(occ, from);
      break;
    case ROOK:
      attacks = RookAttacks(occ, from);
      break;
    case QUEEN:
      attacks = QueenAttacks(occ, from);
      break;
    default:
      attacks = KingAttackTable[from];
      break;
  }
  return (attacks & SquareBit(to)) != 0;
}

int IsLegalMove(const Position& pos, Move move) {
  return IsPseudoLegal(pos, move) && MoveIsLegal(pos, move, SideInCheck(pos));
}

int GenerateLegalMoves(const Position& pos, Move* list) {
  Move pseudo[MAX_MOVES];
  Move* end = GenerateCaptureMoves(pos, pseudo);
  end = GenerateQuietMoves(pos, end);
  const int in_check = SideInCheck(pos);
  int count = 0;
  for (Move* m = pseudo; m < end; m++)
    if (MoveIsLegal(pos, *m, in_check)) list[count++] = *m;
  return count;
}
