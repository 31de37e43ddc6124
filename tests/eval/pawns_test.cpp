// Pawn structure: each term on small positions, the chain patterns, and the
// pawn cache, which must return its stored value without changing results.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval_fixture.h"
#include "sample_positions.h"
#include "support/case_names.h"

namespace {

struct PawnCase {
  const char* fen;
  int white_mg, white_eg, black_mg, black_eg;
};

// Totals of EvaluatePawnsOfSide for each colour, worked out by hand.
const PawnCase kPawnCases[] = {
    // Three passed pawns on rank 2, each beside another: no weakness, and the
    // phalanx table is 0 on rank 2.
    {"4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", 30, 36, 0, 0},
    // The same for Black, seen from its side.
    {"4k3/ppp5/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 30, 36},
    // e4 with d3 and f3 only: e4 unsupported and open (-10 - 10 / -12) and
    // passed (30/38); d3 and f3 passed (10/12 each).
    {"4k3/8/8/8/4P3/3P1P2/8/4K3 w - - 0 1", 30, 50, 0, 0},
    // A black pawn on e7 closes the e-file: e4 unsupported, not open
    // (-10/-12); d3 and f3 are open but not passed; e7 isolated, not open.
    {"4k3/4p3/8/8/4P3/3P1P2/8/4K3 w - - 0 1", -10, -12, -12, -22},
    // e2 and e4 against e7: both isolated and closed (-12/-22 each), e2 also
    // doubled (-20/-10).
    {"4k3/4p3/8/8/4P3/8/4P3/4K3 w - - 0 1", -44, -54, -12, -22},
    // d4-e4 phalanx (15) and a candidate d4 with one enemy pawn in front
    // (10/12); e6 isolated and closed.
    {"4k3/8/4p3/8/3PP3/8/8/4K3 w - - 0 1", 25, 12, -12, -22},
    // Two enemy pawns in front: no candidate. c6 isolated and open
    // (-10 - 10 / -20).
    {"4k3/8/2p1p3/8/3PP3/8/8/4K3 w - - 0 1", 15, 0, -32, -42},
    // c4-d4-e4: phalanx 10 + 15, all passed (30/38 each), no weakness.
    {"4k3/8/8/8/2PPP3/8/8/4K3 w - - 0 1", 115, 114, 0, 0},
    // The phalanx looks towards the h-file for Black too: c5-d5-e5.
    {"4k3/8/8/2ppp3/8/8/8/4K3 w - - 0 1", 0, 0, 115, 114},
    // A rook pawn alone: isolated and open (-8 - 10 / -16), passed on rank 6
    // (80/100).
    {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", 62, 84, 0, 0},
};

class PawnTerms : public EvalTest, public testing::WithParamInterface<PawnCase> {};

TEST_P(PawnTerms, SideTotals) {
  const PawnCase& c = GetParam();
  Position pos = Setup(c.fen);
  PrepareTerms(pos);
  EvaluatePawnsOfSide(pos, WHITE);
  EvaluatePawnsOfSide(pos, BLACK);
  EXPECT_EQ(EvalState.pawn_mg[WHITE], c.white_mg) << c.fen;
  EXPECT_EQ(EvalState.pawn_eg[WHITE], c.white_eg) << c.fen;
  EXPECT_EQ(EvalState.pawn_mg[BLACK], c.black_mg) << c.fen;
  EXPECT_EQ(EvalState.pawn_eg[BLACK], c.black_eg) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, PawnTerms, testing::ValuesIn(kPawnCases), NameByFen());

struct ChainCase {
  const char* fen;
  int chain_mg;  // White-minus-Black middlegame value of the chain patterns
};

const ChainCase kChainCases[] = {
    {"4k3/8/8/8/3P4/2P1P3/8/4K3 w - - 0 1", 10},   // d4 with c3 and e3
    {"4k3/8/8/8/4P3/3P1P2/8/4K3 w - - 0 1", 5},    // e4 with d3
    {"4k3/8/2p1p3/3p4/8/8/8/4K3 w - - 0 1", -10},  // d5 with c6 and e6
    {"4k3/8/3p4/4p3/8/8/8/4K3 w - - 0 1", -5},     // e5 with d6
    {"4k3/8/3p4/4p3/4P3/3P4/8/4K3 w - - 0 1", 0},  // both e-chains
    {"4k3/8/8/8/3P4/8/2P1P3/4K3 w - - 0 1", 0},    // c2 and e2 are no chain
};

class ChainPatterns : public EvalTest, public testing::WithParamInterface<ChainCase> {};

// The chain value is what EvaluatePawns adds beyond the per-pawn terms.
TEST_P(ChainPatterns, AddMiddlegameOnly) {
  const ChainCase& c = GetParam();
  Position pos = Setup(c.fen);
  PrepareTerms(pos);
  EvaluatePawnsOfSide(pos, WHITE);
  EvaluatePawnsOfSide(pos, BLACK);
  const int per_pawn_mg = EvalState.pawn_mg[WHITE] - EvalState.pawn_mg[BLACK];
  const int per_pawn_eg = EvalState.pawn_eg[WHITE] - EvalState.pawn_eg[BLACK];
  ClearPawnHash();
  PrepareTerms(pos);
  EvaluatePawns(pos);
  EXPECT_EQ(EvalState.mg - per_pawn_mg, c.chain_mg) << c.fen;
  EXPECT_EQ(EvalState.eg, per_pawn_eg) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainPatterns, testing::ValuesIn(kChainCases), NameByFen());

class PawnCache : public EvalTest {};

TEST_F(PawnCache, HitReturnsStoredSlotWithoutPerPawnLoop) {
  Position pos = Setup("4k3/8/4p3/8/3PP3/8/8/4K3 w - - 0 1");
  ClearPawnHash();
  PrepareTerms(pos);
  EvaluatePawns(pos);
  PawnHashEntry& slot = PawnHash[pos.pawns_key & (PAWN_HASH_SIZE - 1)];
  ASSERT_EQ(slot.key, pos.pawns_key);
  EXPECT_EQ(slot.mg, 25 + 12);
  EXPECT_EQ(slot.eg, 12 + 22);

  // Poison the slot: a hit must hand back exactly what is stored, and leave
  // the per-colour scratch untouched.
  slot.mg = 4321;
  slot.eg = -765;
  PrepareTerms(pos);
  EvaluatePawns(pos);
  EXPECT_EQ(EvalState.mg, 4321);
  EXPECT_EQ(EvalState.eg, -765);
  EXPECT_EQ(EvalState.pawn_mg[WHITE], 0);
  EXPECT_EQ(EvalState.pawn_mg[BLACK], 0);
  ClearPawnHash();
}

TEST_F(PawnCache, SlotOfOtherKeyIsRecomputedAndOverwritten) {
  Position pos = Setup("4k3/8/4p3/8/3PP3/8/8/4K3 w - - 0 1");
  ClearPawnHash();
  PawnHashEntry& slot = PawnHash[pos.pawns_key & (PAWN_HASH_SIZE - 1)];
  slot.key = pos.pawns_key ^ (1ULL << 40);  // same slot, other key
  slot.mg = 999;
  slot.eg = 999;
  PrepareTerms(pos);
  EvaluatePawns(pos);
  EXPECT_EQ(EvalState.mg, 37);
  EXPECT_EQ(EvalState.eg, 34);
  EXPECT_EQ(slot.key, pos.pawns_key);

  // A pawnless position has key 0 and shares slot 0: a stranger stored there
  // is not taken for it.
  Position bare = Setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(bare.pawns_key, 0u);
  PawnHash[0].key = 512;
  PawnHash[0].mg = 55;
  PrepareTerms(bare);
  EvaluatePawns(bare);
  EXPECT_EQ(EvalState.mg, 0);
  EXPECT_EQ(EvalState.eg, 0);
  ClearPawnHash();
}

TEST_F(PawnCache, ColdAndWarmCacheGiveSameEvaluations) {
  SetPercentages(110, 100, 100, 100);
  const std::vector<std::string> fens = SamplePositionFens(8, 12345);
  ASSERT_GT(fens.size(), 100u);
  std::vector<int> cold, cold_fast;
  for (const std::string& fen : fens) {
    Position pos = Setup(fen.c_str());
    ClearPawnHash();
    cold.push_back(Evaluate(pos, -32000, 32000));
    ClearPawnHash();
    cold_fast.push_back(EvaluateFast(pos));
  }
  // Warm: everything evaluated once already, then again in reverse.
  for (const std::string& fen : fens) {
    Position pos = Setup(fen.c_str());
    Evaluate(pos, -32000, 32000);
  }
  for (size_t i = fens.size(); i-- > 0;) {
    Position pos = Setup(fens[i].c_str());
    EXPECT_EQ(Evaluate(pos, -32000, 32000), cold[i]) << fens[i];
    EXPECT_EQ(EvaluateFast(pos), cold_fast[i]) << fens[i];
  }
}

}  // namespace
