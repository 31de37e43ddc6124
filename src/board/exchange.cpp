#include "board/exchange.h"

#include "board/position.h"
#include "eval/weights.h"

namespace {

inline Bitboard DiagonalSliders(const Position& pos) {
  return pos.type_bb[BISHOP] | pos.type_bb[QUEEN];
}
inline Bitboard StraightSliders(const Position& pos) {
  return pos.type_bb[ROOK] | pos.type_bb[QUEEN];
}

// Sliders behind a piece that left the line: after a pawn or bishop the
// diagonal ones, after a rook the straight ones, after a queen both.
// The lines are looked up only while a slider of the kind is left on them.
inline Bitboard HiddenAttackers(const Position& pos, Bitboard occ, int to, int type) {
  Bitboard hidden = 0;
  if (type == PAWN || type == BISHOP || type == QUEEN) {
    const Bitboard sliders = DiagonalSliders(pos) & occ;
    if (EmptyBishopAttacks[to] & sliders) hidden |= BishopAttacks(occ, to) & sliders;
  }
  if (type == ROOK || type == QUEEN) {
    const Bitboard sliders = StraightSliders(pos) & occ;
    if (EmptyRookAttacks[to] & sliders) hidden |= RookAttacks(occ, to) & sliders;
  }
  return hidden;
}

}  // namespace

int StaticExchange(const Position& pos, int from, int to) {
  int gain[40];
  Bitboard occ = Occupancy(pos);
  const int target = pos.board[to];
  gain[0] = target == NO_PIECE ? 0 : PieceValue[target >> 1];

  // 2. Every attacker of the square, both colours.
  const Bitboard diagonal = DiagonalSliders(pos), straight = StraightSliders(pos);
  Bitboard attackers = (PawnAttackTable[BLACK][to] & Pieces(pos, WHITE, PAWN)) |
                       (PawnAttackTable[WHITE][to] & Pieces(pos, BLACK, PAWN)) |
                       (KnightAttackTable[to] & pos.type_bb[KNIGHT]) |
                       (KingAttackTable[to] & pos.type_bb[KING]);
  if (EmptyBishopAttacks[to] & diagonal) attackers |= BishopAttacks(occ, to) & diagonal;
  if (EmptyRookAttacks[to] & straight) attackers |= RookAttacks(occ, to) & straight;

  // 3. The first mover leaves its square.
  const int mover_type = pos.board[from] >> 1;
  occ &= ~SquareBit(from);
  attackers |= HiddenAttackers(pos, occ, to, mover_type);
  attackers &= occ;

  // 4. The opponent answers, if it can.
  int side = pos.side_to_move ^ 1;
  if (!(attackers & pos.colour_bb[side])) return gain[0];

  // 5. A king cannot capture a defended piece.
  int count;
  if (mover_type == KING) {
    gain[1] = SCORE_INFINITE;
    count = 2;
  } else {
    gain[1] = PieceValue[mover_type] - gain[0];
    int d = 1;
    // 6. Alternate least valuable attackers.
    for (;;) {
      int taken_type = PAWN;
      Bitboard set = 0;
      for (taken_type = PAWN; taken_type <= KING; taken_type++) {
        set = attackers & pos.colour_bb[side] & pos.type_bb[taken_type];
        if (set) break;
      }
      occ &= ~SquareBit(LowestSquare(set));
      attackers |= HiddenAttackers(pos, occ, to, taken_type);
      attackers &= occ;
      side ^= 1;
      if (!(attackers & pos.colour_bb[side])) {
        count = d + 1;
        break;
      }
      if (taken_type == KING) {
        gain[d + 1] = SCORE_INFINITE;
        count = d + 2;
        break;
      }
      gain[d + 1] = PieceValue[taken_type] - gain[d];
      d += 1;
    }
  }

  // 7. Negamax back through the sequence.
  for (int k = count - 1; k >= 1; k--) {
    int a = -gain[k - 1], b = gain[k];
    gain[k - 1] = -(a > b ? a : b);
  }
  return gain[0];
}
