// Pawn structure: phalanxes, doubled, passed, candidate, isolated and
// unsupported pawns and the central chains, kept in a cache by pawns key.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/weights.h"

thread_local PawnHashEntry PawnHash[PAWN_HASH_SIZE];

Bitboard ForwardFileMask[2][64];
Bitboard PassedMask[2][64];
Bitboard AdjacentFilesMask[8];
Bitboard SupportMask[2][64];
int PhalanxTable[2][64];
int PassedMgTable[2][64];
int PassedEgTable[2][64];
int CandidateMgTable[2][64];
int CandidateEgTable[2][64];
int IsolatedMgTable[2][64];
int IsolatedEgTable[2][64];
int UnsupportedMgTable[2][64];
int UnsupportedEgTable[2][64];

namespace {

// White's view. Passed values by rank 1..8, weakness values by file a..h
// (ranks 2 to 7 alike; ranks 1 and 8 hold no pawn and score 0).
const int PassedMgByRank[8] = {0, 10, 10, 30, 50, 80, 120, 0};
const int PassedEgByRank[8] = {0, 12, 12, 38, 63, 100, 150, 0};
const int IsolatedMgByFile[8] = {-8, -9, -10, -12, -12, -10, -9, -8};
const int IsolatedEgByFile[8] = {-16, -18, -20, -22, -22, -20, -18, -16};
const int UnsupportedMgByFile[8] = {-7, -8, -9, -10, -10, -9, -8, -7};
const int UnsupportedEgByFile[8] = {-8, -9, -10, -12, -12, -10, -9, -8};

inline Bitboard RanksAbove(int rank) {
  // Rank 7 needs its own case because a shift by 64 is undefined. Rank 1 shifts by 16 and leaves
  // ranks 2 to 7, counted from 0.
  return rank >= 7 ? 0 : ~0ULL << (8 * (rank + 1));
}
inline Bitboard RanksBelow(int rank) {
  return rank <= 0 ? 0 : ~0ULL >> (8 * (8 - rank));
}

// Central chain patterns, middlegame only, into pawn_mg of each colour.
void AddChainPatterns(const Position& pos) {
  const Bitboard w = Pieces(pos, WHITE, PAWN), b = Pieces(pos, BLACK, PAWN);
  // The bonuses add up: d4 with both c3 and e3 earns 10.
  if (Has(w, D4)) {
    if (Has(w, E3)) EvalState.pawn_mg[WHITE] += 5;
    if (Has(w, C3)) EvalState.pawn_mg[WHITE] += 5;
  }
  if (Has(w, E4) && Has(w, D3)) EvalState.pawn_mg[WHITE] += 5;
  if (Has(b, D5)) {
    if (Has(b, E6)) EvalState.pawn_mg[BLACK] += 5;
    if (Has(b, C6)) EvalState.pawn_mg[BLACK] += 5;
  }
  if (Has(b, E5) && Has(b, D6)) EvalState.pawn_mg[BLACK] += 5;
}

}  // namespace

void InitPawnTables() {
  for (int f = 0; f < 8; f++) {
    // Without the edge guards, file a would shift by a negative count and file h would wrap round
    // to file a.
    AdjacentFilesMask[f] = (f > 0 ? FILE_A << (f - 1) : 0) | (f < 7 ? FILE_A << (f + 1) : 0);
  }
  for (int s = 0; s < 64; s++) {
    const int f = FileOf(s), r = RankOf(s);
    const Bitboard file = FILE_A << f;
    const Bitboard three_files = file | AdjacentFilesMask[f];
    ForwardFileMask[WHITE][s] = file & RanksAbove(r);
    ForwardFileMask[BLACK][s] = file & RanksBelow(r);
    PassedMask[WHITE][s] = three_files & RanksAbove(r);
    PassedMask[BLACK][s] = three_files & RanksBelow(r);
    SupportMask[WHITE][s] = AdjacentFilesMask[f] & (RanksAbove(r) | (RANK_1 << (8 * r)));
    SupportMask[BLACK][s] = AdjacentFilesMask[f] & (RanksBelow(r) | (RANK_1 << (8 * r)));

    const bool pawn_rank = r >= 1 && r <= 6;
    int value[9];
    // The square is that of the pawn nearer the a-file, so D4 stands for the pair d4 and e4, and
    // C4 for c4 and d4.
    value[0] = s == D4 ? 15 : (s == C4 || s == E4 ? 10 : 0);
    value[1] = PassedMgByRank[r];
    value[2] = PassedEgByRank[r];
    // A candidate gets a third of the passed value, truncated: on the fifth rank 50 and 63 become
    // 16 and 21.
    value[3] = PassedMgByRank[r] / 3;
    value[4] = PassedEgByRank[r] / 3;
    value[5] = pawn_rank ? IsolatedMgByFile[f] : 0;
    value[6] = pawn_rank ? IsolatedEgByFile[f] : 0;
    value[7] = pawn_rank ? UnsupportedMgByFile[f] : 0;
    value[8] = pawn_rank ? UnsupportedEgByFile[f] : 0;
    int(*tables[9])[64] = {PhalanxTable,     PassedMgTable,      PassedEgTable,
                           CandidateMgTable, CandidateEgTable,   IsolatedMgTable,
                           IsolatedEgTable,  UnsupportedMgTable, UnsupportedEgTable};
    for (int t = 0; t < 9; t++) {
      tables[t][WHITE][s] = value[t];
      // Flipping the rank bits turns d4 (27) into d5 (35). Black's values keep their sign;
      // EvaluatePawns subtracts them.
      tables[t][BLACK][s ^ 56] = value[t];
    }
  }
}

void EvaluatePawnsOfSide(const Position& pos, int c) {
  EvalRecord& e = EvalState;
  const Bitboard own = Pieces(pos, c, PAWN);
  const Bitboard enemy = Pieces(pos, c ^ 1, PAWN);
  // Only this copy is emptied, so the tests below still see all of the colour's pawns.
  Bitboard pawns = own;
  while (pawns) {
    const int s = PopLowest(pawns);
    // 1. Open: no enemy pawn ahead on the file.
    const Bitboard front = ForwardFileMask[c][s];
    const bool open = !(front & enemy);

    // 2. Phalanx: looks towards the h-file for both colours.
    const bool phalanx = FileOf(s) != 7 && Has(own, s + 1);
    if (phalanx) e.pawn_mg[c] += PhalanxTable[c][s];

    // 3. Doubled: only the rear pawn is charged.
    if (front & own) {
      e.pawn_mg[c] += Weights.doubled_mg;
      e.pawn_eg[c] += Weights.doubled_eg;
    }

    // 4. Passed, or a candidate beside its phalanx neighbour.
    if (open) {
      const Bitboard blockers = PassedMask[c][s] & enemy;
      // The pawn's own file is already known to be clear, so blockers can only stand on the
      // adjacent files.
      if (!blockers) {
        e.pawn_mg[c] += PassedMgTable[c][s];
        e.pawn_eg[c] += PassedEgTable[c][s];
      } else if (phalanx && PopCount(blockers) == 1) {
        e.pawn_mg[c] += CandidateMgTable[c][s];
        e.pawn_eg[c] += CandidateEgTable[c][s];
      }
    }

    // 5. Weakness: no own pawn beside it or ahead on an adjacent file.
    if (!(SupportMask[c][s] & own)) {
      if (!(AdjacentFilesMask[FileOf(s)] & own)) {
        e.pawn_mg[c] += IsolatedMgTable[c][s] + (open ? Weights.isolated_open_mg : 0);
        e.pawn_eg[c] += IsolatedEgTable[c][s];
      } else {
        e.pawn_mg[c] += UnsupportedMgTable[c][s] + (open ? Weights.unsupported_open_mg : 0);
        e.pawn_eg[c] += UnsupportedEgTable[c][s];
      }
    }
  }
}

void EvaluatePawns(const Position& pos) {
  EvalRecord& e = EvalState;
  // The mask works as a modulo because the size is a power of two. Different keys can share a
  // slot, hence the full key comparison; a miss overwrites the older entry.
  PawnHashEntry& slot = PawnHash[pos.pawns_key & (PAWN_HASH_SIZE - 1)];
  if (slot.key != pos.pawns_key) {
    EvaluatePawnsOfSide(pos, WHITE);
    EvaluatePawnsOfSide(pos, BLACK);
    AddChainPatterns(pos);
    slot.key = pos.pawns_key;
    slot.mg = e.pawn_mg[WHITE] - e.pawn_mg[BLACK];
    slot.eg = e.pawn_eg[WHITE] - e.pawn_eg[BLACK];
  }
  e.mg += slot.mg;
  e.eg += slot.eg;
}
