// Piece terms of the full evaluation: pawn safety and outposts, mobility, rook
// files and the seventh rank, hemmed-in bishops and the king-attack weight
// each piece gathers against the enemy king.
#include "board/exchange.h"
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/weights.h"

// clang-format off
// [knight, bishop, rook, queen][counted squares]; a queen counting 23 or more
// squares scores 0.
const int MobilityMg[4][28] = {
  {-16, -12, -8, 0, 4, 8, 12, 16, 16},
  {-16, -12, -8, -4, -2, 0, 2, 4, 6, 8, 10, 12, 14, 14, 16},
  {-6, -4, -2, 0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15},
  {-6, -4, -2, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5},
};
const int MobilityEg[4][28] = {
  {-16, -12, -8, 0, 4, 8, 12, 16, 16},
  {-16, -12, -8, -4, -2, 0, 2, 4, 6, 8, 10, 12, 14, 14, 16},
  {-12, -8, -4, 0, 4, 8, 12, 16, 18, 20, 22, 24, 26, 28, 30},
  {-12, -8, -4, -2, 0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10},
};

// [knight, bishop, rook, queen][king-zone squares hit]
const int ZoneAttackWeight[4][12] = {
  {0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
  {0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
  {0, 7, 11, 15, 19, 22, 24, 26, 28, 30, 31, 32},
  {0, 9, 15, 21, 27, 33, 39, 46, 50, 52, 54, 56},
};
// clang-format on

bool KingZoneReach[3][64][64];
int KnightOutpostTable[2][64];
int BishopOutpostTable[2][64];
int RookOutpostTable[2][64];
Bitboard BishopBlockMask[2][64];
int BishopBlockPenalty[2][64];

namespace {

// White's outpost values on ranks 4, 5 and 6, files a..h; other ranks are 0.
// clang-format off
const int KnightOutpostRanks[3][8] = {
  {0, 2, 3, 6, 6, 3, 2, 0}, {0, 2, 6, 9, 9, 6, 2, 0}, {0, 0, 9, 12, 12, 9, 0, 0}};
const int BishopOutpostRanks[3][8] = {
  {0, 1, 2, 4, 4, 2, 1, 0}, {0, 1, 4, 6, 6, 4, 1, 0}, {0, 0, 6, 8, 8, 6, 0, 0}};
const int RookOutpostRanks[3][8] = {
  {0, 1, 1, 2, 2, 1, 1, 0}, {8, 8, 6, 4, 4, 6, 8, 8}, {10, 10, 8, 6, 6, 8, 10, 10}};
// clang-format on

// White bishops hemmed in by their own pawns: bishop square, up to two pawn
// squares, penalty.
struct BishopBlock {
  const char* bishop;
  const char* pawns[2];
  int penalty;
};
const BishopBlock BISHOP_BLOCKS[] = {
    {"c1", {"d2", nullptr}, -20}, {"f1", {"e2", nullptr}, -20}, {"a2", {"b3", "c4"}, -10},
    {"b2", {"c3", nullptr}, -5},  {"c2", {"d3", "e4"}, -5},     {"d2", {"e3", nullptr}, -5},
    {"e2", {"d3", nullptr}, -5},  {"f2", {"e3", "d4"}, -5},     {"g2", {"f3", nullptr}, -5},
    {"h2", {"g3", "f4"}, -10},    {"a3", {"b4", "c5"}, -5},     {"b3", {"c4", "d5"}, -10},
    {"c3", {"d4", nullptr}, -5},  {"d3", {"e4", nullptr}, -5},  {"e3", {"d4", nullptr}, -5},
    {"f3", {"e4", nullptr}, -5},  {"g3", {"f4", "e5"}, -10},    {"h3", {"g4", "f5"}, -5},
    {"c4", {"d5", nullptr}, -3},  {"f4", {"e5", nullptr}, -3},
};

// Zone count: a piece hitting the enemy king zone counts as an attacker and
// adds the weight for the number of zone squares hit. The zone has at most
// twelve squares; twelve is weighted as eleven.
inline void CountZone(int c, int piece, Bitboard attacks) {
  int n = PopCount(attacks & EvalState.king_zone[c]);
  if (n > 0) {
    EvalState.attackers[c] += 1;
    EvalState.attack_weight[c] += ZoneAttackWeight[piece][n < 11 ? n : 11];
  }
}

// Knights and bishops: threatened by an enemy pawn or defended by an own one;
// a square no enemy pawn can ever attack is an outpost, worth the table value
// besides when an own pawn defends it.
inline void PawnSafety(int c, int s, const int (*outpost)[64]) {
  EvalRecord& e = EvalState;
  int bonus = 0;
  if (Has(e.pawn_attacks[c ^ 1], s)) {
    bonus -= 10;
  } else if (Has(e.pawn_attacks[c], s)) {
    bonus += 2;
  }
  if (!Has(e.pawn_span[c ^ 1], s)) {
    bonus += 4;
    if (Has(e.pawn_attacks[c], s)) bonus += outpost[c][s];
  }
  e.piece_mg[c] += bonus;
  e.piece_eg[c] += bonus;
}

inline void AddMobility(int c, int piece, int count) {
  EvalState.mob_mg[c] += MobilityMg[piece][count];
  EvalState.mob_eg[c] += MobilityEg[piece][count];
}

inline Bitboard PawnAttacksOf(Bitboard pawns, int c) {
  if (c == WHITE) return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
  return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

inline Bitboard FillForward(Bitboard b, int c) {
  if (c == WHITE) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
  } else {
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
  }
  return b;
}

}  // namespace

void InitPieceTables() {
  for (int s = 0; s < 64; s++) {
    const int r = RankOf(s), f = FileOf(s);
    const bool outpost_rank = r >= 3 && r <= 5;
    const int knight = outpost_rank ? KnightOutpostRanks[r - 3][f] : 0;
    const int bishop = outpost_rank ? BishopOutpostRanks[r - 3][f] : 0;
    const int rook = outpost_rank ? RookOutpostRanks[r - 3][f] : 0;
    KnightOutpostTable[WHITE][s] = KnightOutpostTable[BLACK][s ^ 56] = knight;
    BishopOutpostTable[WHITE][s] = BishopOutpostTable[BLACK][s ^ 56] = bishop;
    RookOutpostTable[WHITE][s] = RookOutpostTable[BLACK][s ^ 56] = rook;
    BishopBlockMask[WHITE][s] = BishopBlockMask[BLACK][s] = 0;
    BishopBlockPenalty[WHITE][s] = BishopBlockPenalty[BLACK][s] = 0;
  }
  for (const BishopBlock& block : BISHOP_BLOCKS) {
    const int s = ParseSquare(block.bishop);
    for (const char* pawn : block.pawns) {
      if (!pawn) continue;
      BishopBlockMask[WHITE][s] |= SquareBit(ParseSquare(pawn));
      BishopBlockMask[BLACK][s ^ 56] |= SquareBit(ParseSquare(pawn) ^ 56);
    }
    BishopBlockPenalty[WHITE][s] = block.penalty;
    BishopBlockPenalty[BLACK][s ^ 56] = block.penalty;
  }
  for (int s = 0; s < 64; s++) {
    for (int k = 0; k < 64; k++) {
      const Bitboard near_king = KingAttackTable[k];
      KingZoneReach[REACH_BISHOP][s][k] = (EmptyBishopAttacks[s] & near_king) != 0;
      KingZoneReach[REACH_ROOK][s][k] = (EmptyRookAttacks[s] & near_king) != 0;
      KingZoneReach[REACH_QUEEN][s][k] =
          ((EmptyBishopAttacks[s] | EmptyRookAttacks[s]) & near_king) != 0;
    }
  }
}

void PrepareAttackSets(const Position& pos) {
  EvalRecord& e = EvalState;
  const Bitboard occ = Occupancy(pos);
  // The zone a colour attacks: the enemy king's neighbourhood and the rank
  // behind it (seen from the attacker).
  const Bitboard near_black = KingAttackTable[pos.king_square[BLACK]];
  const Bitboard near_white = KingAttackTable[pos.king_square[WHITE]];
  e.king_zone[WHITE] = near_black | (near_black << 8);
  e.king_zone[BLACK] = near_white | (near_white >> 8);
  for (int c = WHITE; c <= BLACK; c++) {
    const int k = pos.king_square[c];
    e.king_diag_rays[c] = BishopAttacks(occ, k);
    e.king_line_rays[c] = RookAttacks(occ, k);
    e.pawn_attacks[c] = PawnAttacksOf(Pieces(pos, c, PAWN), c);
    e.pawn_span[c] = FillForward(e.pawn_attacks[c], c);
    e.attack_weight[c] = e.attackers[c] = e.king_attack[c] = 0;
    e.piece_mg[c] = e.piece_eg[c] = 0;
    e.mob_mg[c] = e.mob_eg[c] = 0;
  }
}

void EvaluateKnights(const Position& pos, int c) {
  EvalRecord& e = EvalState;
  const bool has_queen = Pieces(pos, c, QUEEN) != 0;
  Bitboard knights = Pieces(pos, c, KNIGHT);
  while (knights) {
    const int s = PopLowest(knights);
    const Bitboard attacks = KnightAttackTable[s] & ~pos.colour_bb[c];
    PawnSafety(c, s, KnightOutpostTable);
    if (has_queen) CountZone(c, MOB_KNIGHT, attacks);
    AddMobility(c, MOB_KNIGHT, PopCount(attacks & ~e.pawn_attacks[c ^ 1]));
  }
}

void EvaluateBishops(const Position& pos, int c) {
  EvalRecord& e = EvalState;
  const int ek = pos.king_square[c ^ 1];
  const bool has_queen = Pieces(pos, c, QUEEN) != 0;
  const Bitboard own_pawns = Pieces(pos, c, PAWN);
  // Bishops see through their own queens.
  const Bitboard occ = Occupancy(pos) & ~Pieces(pos, c, QUEEN);
  Bitboard bishops = Pieces(pos, c, BISHOP);
  while (bishops) {
    const int s = PopLowest(bishops);
    const Bitboard attacks = BishopAttacks(occ, s);
    PawnSafety(c, s, BishopOutpostTable);
    if (attacks & e.king_diag_rays[c ^ 1]) e.attack_weight[c] += 1;
    if (has_queen && KingZoneReach[REACH_BISHOP][s][ek]) CountZone(c, MOB_BISHOP, attacks);
    AddMobility(c, MOB_BISHOP, PopCount(attacks & ~e.pawn_attacks[c ^ 1]));
    if (own_pawns & BishopBlockMask[c][s]) {
      e.piece_mg[c] += BishopBlockPenalty[c][s];
      e.piece_eg[c] += BishopBlockPenalty[c][s];
    }
  }
}

void EvaluateRooks(const Position& pos, int c) {
  EvalRecord& e = EvalState;
  const int ek = pos.king_square[c ^ 1];
  const bool has_queen = Pieces(pos, c, QUEEN) != 0;
  const Bitboard own_pawns = Pieces(pos, c, PAWN);
  const Bitboard enemy_pawns = Pieces(pos, c ^ 1, PAWN);
  const int seventh = c == WHITE ? 6 : 1;
  const int eighth = c == WHITE ? 7 : 0;
  const bool seventh_target =
      (enemy_pawns & (RANK_1 << (8 * seventh))) != 0 || RankOf(ek) == eighth;
  // Rooks see through their own queens and rooks.
  const Bitboard occ = Occupancy(pos) & ~Pieces(pos, c, QUEEN) & ~Pieces(pos, c, ROOK);
  Bitboard rooks = Pieces(pos, c, ROOK);
  while (rooks) {
    const int s = PopLowest(rooks);
    // 1. Outpost: table value only, no pawn-safety step.
    if (!Has(e.pawn_span[c ^ 1], s) && Has(e.pawn_attacks[c], s)) {
      e.piece_mg[c] += RookOutpostTable[c][s];
      e.piece_eg[c] += RookOutpostTable[c][s];
    }
    const Bitboard attacks = RookAttacks(occ, s);

    // 3. Open and half-open files, and the file reaching the king zone.
    const Bitboard front = ForwardFileMask[c][s];
    if (!(front & own_pawns)) {
      const bool reaches_zone = (front & e.king_zone[c]) != 0;
      if (!(front & enemy_pawns)) {
        e.piece_mg[c] += Weights.rook_open_mg;
        e.piece_eg[c] += Weights.rook_open_eg;
        if (reaches_zone) e.attack_weight[c] += Weights.rook_open_zone;
      } else {
        e.piece_mg[c] += Weights.rook_half_open_mg;
        e.piece_eg[c] += Weights.rook_half_open_eg;
        if (reaches_zone) e.attack_weight[c] += Weights.rook_half_open_zone;
      }
    }

    // 4. Seventh rank with enemy pawns there or the king shut on the eighth.
    if (RankOf(s) == seventh && seventh_target) {
      e.piece_mg[c] += Weights.rook_seventh_mg;
      e.piece_eg[c] += Weights.rook_seventh_eg;
    }

    // 5-7. Lines to the king, the zone, mobility of every attacked square.
    if (attacks & e.king_line_rays[c ^ 1]) e.attack_weight[c] += 4;
    if (has_queen && KingZoneReach[REACH_ROOK][s][ek]) CountZone(c, MOB_ROOK, attacks);
    AddMobility(c, MOB_ROOK, PopCount(attacks));
  }
}

void EvaluateQueens(const Position& pos, int c) {
  EvalRecord& e = EvalState;
  const int ek = pos.king_square[c ^ 1];
  const Bitboard occ = Occupancy(pos);
  const Bitboard own_sliders = Pieces(pos, c, BISHOP) | Pieces(pos, c, ROOK);
  const bool several = PopCount(Pieces(pos, c, QUEEN)) >= 2;
  const Bitboard king_lines = e.king_diag_rays[c ^ 1] | e.king_line_rays[c ^ 1];
  Bitboard queens = Pieces(pos, c, QUEEN);
  while (queens) {
    const int s = PopLowest(queens);
    const Bitboard attacks = BishopAttacks(occ, s) | RookAttacks(occ, s);

    // 2. Contact check: the first square next to the king that the exchange
    // does not lose.
    Bitboard contact = attacks & KingAttackTable[ek];
    while (contact) {
      if (StaticExchange(pos, s, PopLowest(contact)) >= 0) {
        e.attack_weight[c] += 30;
        break;
      }
    }

    // 3. Lines from the enemy king.
    e.attack_weight[c] += 10 * PopCount(attacks & king_lines);

    // 4. Zone, seen through the colour's own bishops and rooks.
    if (KingZoneReach[REACH_QUEEN][s][ek] && (e.attack_weight[c] > 0 || several)) {
      Bitboard zone_attacks = attacks;
      if (attacks && own_sliders) {
        const Bitboard xray_occ = occ & ~own_sliders;
        zone_attacks = BishopAttacks(xray_occ, s) | RookAttacks(xray_occ, s);
      }
      CountZone(c, MOB_QUEEN, zone_attacks);
    }

    // 5. Mobility of the plain set.
    AddMobility(c, MOB_QUEEN, PopCount(attacks));
  }
}
