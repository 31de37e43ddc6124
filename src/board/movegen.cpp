#include "board/movegen.h"

#include "board/board_internal.h"

namespace {

// Whether a piece of colour c attacks square s, its lines seen on the given
// occupancy (the legal-move count takes the moving king off it).
inline bool AttackedOn(const Position& pos, int s, int c, Bitboard occ) {
  const Bitboard own = pos.colour_bb[c];
  return AttackersReach(s, c, own & pos.type_bb[PAWN], own & pos.type_bb[KNIGHT],
                        own & pos.type_bb[KING], own & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]),
                        own & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]), occ);
}

// Shifts a set towards rank 8 (positive) or rank 1 (negative).
inline Bitboard Shift(Bitboard b, int delta) {
  // A negative shift count is undefined in C++, so the sign picks the direction. Bits pushed past
  // rank 8 or rank 1 drop out, but a diagonal shift from an edge file wraps round the board unless
  // the caller masks that file off first.
  return delta > 0 ? b << delta : b >> -delta;
}

// Writes four moves for one pawn step. CountLegalMoves multiplies by four to match, so the two
// must change together.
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
    // Every target came from the same shift, so taking delta off again gives the origin.
    list = EmitPromotions(list, to - delta, to);
  }
  return list;
}

// The origin is recovered as to - delta, so delta must be the whole distance travelled: a double
// push to e4 (28) is passed 16 and yields e2 (12).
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
  // The mask must leave out own pieces: slider attack sets run up to and including the first
  // blocker, whatever its colour. The callers pass either the enemy pieces or the empty squares,
  // which keeps the two families disjoint.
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
  // The flag and occupancy tests are cheap and come first, so the attack queries run only when
  // castling is otherwise possible.
  if (!(pos.castle_flags & castling.right) || (Occupancy(pos) & castling.must_be_empty))
    return false;
  // A working copy, because PopLowest removes each square it returns and the rule itself is shared
  // and const.
  Bitboard safe = castling.must_be_safe;
  while (safe)
    if (IsAttacked(pos, PopLowest(safe), castling.colour ^ 1)) return false;
  return true;
}

}  // namespace

bool IsAttacked(const Position& pos, int s, int c) {
  return AttackedOn(pos, s, c, Occupancy(pos));
}

bool SideInCheck(const Position& pos) {
  int side = pos.side_to_move;
  return IsAttacked(pos, pos.king_square[side], side ^ 1);
}

bool LeftKingAttacked(const Position& pos) {
  int mover = pos.side_to_move ^ 1;
  return IsAttacked(pos, pos.king_square[mover], mover ^ 1);
}

bool GivesCheck(const Position& pos, Move move) {
  const int side = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int king = pos.king_square[side ^ 1];
  // The mover's pieces as the move leaves them, by how they attack, and the
  // occupancy the lines see.
  const Bitboard from_bit = SquareBit(from), to_bit = SquareBit(to);
  const Bitboard own = pos.colour_bb[side] ^ from_bit;
  Bitboard occ = (Occupancy(pos) ^ from_bit) | to_bit;
  Bitboard pawns = own & pos.type_bb[PAWN];
  Bitboard knights = own & pos.type_bb[KNIGHT];
  Bitboard diagonal = own & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]);
  Bitboard straight = own & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
  int own_king = pos.king_square[side];
  const int arriving = IsPromotion(move) ? kind - 3 : PieceType(pos.board[from]);
  if (arriving == PAWN) pawns |= to_bit;
  if (arriving == KNIGHT) knights |= to_bit;
  if (arriving == BISHOP || arriving == QUEEN) diagonal |= to_bit;
  if (arriving == ROOK || arriving == QUEEN) straight |= to_bit;
  if (arriving == KING) own_king = to;
  if (kind == MOVE_CASTLE) {
    // Set, not toggled: in Chess960 the king and the rook may start on
    // each other's destination or stay where they are.
    const CastlingRule& castling = pos.castling.rules[CastlingIndex(to)];
    occ = (Occupancy(pos) & ~(from_bit | SquareBit(castling.rook_from))) | to_bit |
          SquareBit(castling.rook_to);
    straight = (straight & ~SquareBit(castling.rook_from)) | SquareBit(castling.rook_to);
  } else if (kind == MOVE_EN_PASSANT) {
    occ ^= SquareBit(to ^ 8);
  }
  return AttackersReach(king, side, pawns, knights, SquareBit(own_king), diagonal, straight, occ);
}

// Pushes that promote are generated here too, so the quiet generator has to leave them out.
Move* GenerateCaptureMoves(const Position& pos, Move* list) {
  const int side = pos.side_to_move;
  const Bitboard enemy = pos.colour_bb[side ^ 1];
  const Bitboard empty = ~Occupancy(pos);
  const Bitboard pawns = Pieces(pos, side, PAWN);
  const int up = side == WHITE ? 8 : -8;
  // The step toward the a-file differs by colour: a white pawn on e4 (28) takes on d5 (35) with
  // +7, a black one on e5 (36) takes on d4 (27) with -9.
  const int toward_a = side == WHITE ? 7 : -9;
  const int toward_h = side == WHITE ? 9 : -7;
  const Bitboard promo = pawns & (side == WHITE ? RANK_7 : RANK_2);
  const Bitboard others = pawns & ~promo;

  // Without the file mask a pawn on a7 (48) would appear to capture on h7 (55).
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
    // The file test stops a wrap: with the target on a6 (40), 40 - 9 is h4 (31), and a white pawn
    // there would be taken for a capturer.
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
    const CastlingRule& castling = pos.castling.rules[i];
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

bool IsPseudoLegal(const Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int side = pos.side_to_move;
  if (kind > MOVE_PROMOTE_QUEEN) return false;
  const int piece = pos.board[from];
  if (piece == NO_PIECE || (piece & 1) != side) return false;
  const int type = piece >> 1;
  // (Before the test of the destination: in Chess960 the king's destination
  // may hold its castling rook.)
  if (kind == MOVE_CASTLE) {
    if (type != KING) return false;
    for (int i = 2 * side; i < 2 * side + 2; i++) {
      const CastlingRule& castling = pos.castling.rules[i];
      if (from == castling.king_from && to == castling.king_to)
        return CastlingAllowed(pos, castling);
    }
    return false;
  }
  const int target = pos.board[to];
  if (target != NO_PIECE && (target & 1) == side) return false;

  if (kind == MOVE_EN_PASSANT)
    return type == PAWN && to == pos.ep_square && (PawnAttackTable[side][from] & SquareBit(to));

  if (kind == MOVE_DOUBLE_PUSH) {
    const bool on_start = RankOf(from) == (side == WHITE ? 1 : 6);
    const bool forward = side == WHITE ? to == from + 16 : to == from - 16;
    return type == PAWN && on_start && forward && target == NO_PIECE &&
           pos.board[to ^ 8] == NO_PIECE;
  }

  const bool promotion = kind >= MOVE_PROMOTE_KNIGHT;
  if (type == PAWN) {
    // A pawn on its last rank but one must promote, and only such a pawn may.
    const bool on_promo_rank = RankOf(from) == (side == WHITE ? 6 : 1);
    if (on_promo_rank != promotion) return false;
    const int d = to - from;
    if (side == WHITE) {
      if (d == 8) return target == NO_PIECE;
      if (d == 7) return (from & 7) != 0 && target != NO_PIECE;
      if (d == 9) return (from & 7) != 7 && target != NO_PIECE;
      return false;
    }
    if (d == -8) return target == NO_PIECE;
    if (d == -9) return (from & 7) != 0 && target != NO_PIECE;
    if (d == -7) return (from & 7) != 7 && target != NO_PIECE;
    return false;
  }
  if (promotion) return false;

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

bool IsLegalMove(const Position& pos, Move move) {
  return IsPseudoLegal(pos, move) && MoveIsLegal(pos, move, SideInCheck(pos));
}

int GenerateLegalMoves(const Position& pos, Move* list) {
  Move pseudo[MAX_MOVES];
  Move* end = GenerateCaptureMoves(pos, pseudo);
  end = GenerateQuietMoves(pos, end);
  // The check state is the same for all moves of the position, so it is found once.
  const int in_check = SideInCheck(pos);
  int count = 0;
  for (Move* m = pseudo; m < end; m++)
    if (MoveIsLegal(pos, *m, in_check)) list[count++] = *m;
  return count;
}

int CountLegalMoves(const Position& pos) {
  const int us = pos.side_to_move, them = us ^ 1;
  const int king = pos.king_square[us];
  const Bitboard own = pos.colour_bb[us], enemy = pos.colour_bb[them];
  const Bitboard occ = own | enemy;

  // King moves: each destination must be safe with the king off its square.
  int count = 0;
  Bitboard steps = KingAttackTable[king] & ~own;
  const Bitboard without_king = occ ^ SquareBit(king);
  while (steps)
    if (!AttackedOn(pos, PopLowest(steps), them, without_king)) count++;

  // Checkers and pinned pieces, from the enemy pieces on the king's lines.
  const Bitboard diagonal = enemy & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]);
  const Bitboard straight = enemy & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
  Bitboard checkers = (PawnAttackTable[us][king] & enemy & pos.type_bb[PAWN]) |
                      (KnightAttackTable[king] & enemy & pos.type_bb[KNIGHT]);
  Bitboard pinned = 0;
  Bitboard snipers = (EmptyBishopAttacks[king] & diagonal) | (EmptyRookAttacks[king] & straight);
  while (snipers) {
    const int s = PopLowest(snipers);
    const Bitboard between = BetweenMask[king][s] & occ;
    if (between == 0)
      checkers |= SquareBit(s);
    else if ((between & (between - 1)) == 0 && (between & own))
      pinned |= between;
  }
  if (checkers & (checkers - 1)) return count;  // double check: the king alone

  const bool in_check = checkers != 0;
  if (!in_check) {
    for (int i = 2 * us; i < 2 * us + 2; i++) {
      const CastlingRule& castling = pos.castling.rules[i];
      if (CastlingAllowed(pos, castling) &&
          MoveIsLegal(pos, MakeMoveWord(castling.king_from, castling.king_to, MOVE_CASTLE), 0))
        count++;
    }
  }
  // Every other move must land on these squares: anywhere but on an own
  // piece, or, in check, on the checker or between it and the king.
  const Bitboard target = in_check ? checkers | BetweenMask[king][LowestSquare(checkers)] : ~own;

  // A pinned piece may only move along the line through the king and itself.
  auto line_of = [&](int s) { return pinned & SquareBit(s) ? LineMask[king][s] : ~0ULL; };

  Bitboard b = Pieces(pos, us, KNIGHT) & ~pinned;
  while (b) count += PopCount(KnightAttackTable[PopLowest(b)] & target);
  b = Pieces(pos, us, BISHOP) | Pieces(pos, us, QUEEN);
  while (b) {
    const int s = PopLowest(b);
    count += PopCount(BishopAttacks(occ, s) & target & line_of(s));
  }
  b = Pieces(pos, us, ROOK) | Pieces(pos, us, QUEEN);
  while (b) {
    const int s = PopLowest(b);
    count += PopCount(RookAttacks(occ, s) & target & line_of(s));
  }

  // Pawns: pushes, double pushes and captures, four moves for each that
  // promotes. En passant goes through the full legality test: taking the
  // pawn can open a line on the king that no pin shows.
  const int up = us == WHITE ? 8 : -8;
  const Bitboard last_rank = us == WHITE ? RANK_8 : RANK_1;
  const Bitboard start_rank = us == WHITE ? RANK_2 : RANK_7;
  Bitboard pawns = Pieces(pos, us, PAWN);
  while (pawns) {
    const int s = PopLowest(pawns);
    const Bitboard allowed = target & line_of(s);
    Bitboard moves = PawnAttackTable[us][s] & enemy;
    const int ahead = s + up;
    if (!(occ & SquareBit(ahead))) {
      moves |= SquareBit(ahead);
      if ((start_rank & SquareBit(s)) && !(occ & SquareBit(ahead + up)))
        moves |= SquareBit(ahead + up);
    }
    moves &= allowed;
    count += PopCount(moves & ~last_rank) + 4 * PopCount(moves & last_rank);
  }
  if (pos.ep_square != NO_SQUARE) {
    Bitboard capturers = PawnAttackTable[them][pos.ep_square] & Pieces(pos, us, PAWN);
    while (capturers) {
      const Move move = MakeMoveWord(PopLowest(capturers), pos.ep_square, MOVE_EN_PASSANT);
      count += MoveIsLegal(pos, move, in_check);
    }
  }
  return count;
}
