// The evaluation driver: material and imbalance, the phase cap, the lazy cut
// and its window edges, the zero rule, the reduced evaluation, the
// percentages and the strength-limit noise; and the "eval" command.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/pst.h"
#include "eval_fixture.h"
#include "sample_positions.h"
#include "support/case_names.h"
#include "support/engine_process.h"

namespace {

const char kStartWhite[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char kStartBlack[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
const char kMiddlegame[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

class Driver : public EvalTest {};

TEST_F(Driver, StartPositionIsTheBareTempo) {
  SetPercentages(0, 0, 0, 0);
  EXPECT_EQ(Evaluate(Setup(kStartWhite), -32000, 32000), 5);
  EXPECT_EQ(Evaluate(Setup(kStartBlack), -32000, 32000), 5);
  SetPercentages(100, 100, 100, 100);
  EXPECT_EQ(Evaluate(Setup(kStartWhite), -32000, 32000), 5);
  EXPECT_EQ(Evaluate(Setup(kStartBlack), -32000, 32000), 5);
  // Unequal own and opponent mobility breaks the symmetry.
  AssignSidePercentages(WHITE);
  EXPECT_NE(Evaluate(Setup(kStartWhite), -32000, 32000), 5);
}

struct MaterialCase {
  const char* fen;
  int score;
};

const MaterialCase kMaterialCases[] = {
    {kStartWhite, 0},
    {"4k3/8/8/8/8/8/8/RB2K3 w - - 0 1", 835 + 80},         // major +1, minor +1
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 670 + 20 + 40},   // bishop pair
    {"1n2kn2/8/8/8/8/8/8/4K3 w - - 0 1", -650 + 10 - 40},  // knight pair
    {"4kb2/8/8/8/8/8/8/R3K3 w - - 0 1", 165 + 10},         // the exchange
    {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 720 + 40},    // pawns by count
    {"4k3/pp6/8/8/8/8/P7/4K3 w - - 0 1", 90 - 180},
    {"r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1", -25},               // queen = two rooks
    {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 1950 + 50},          // major +4
    {"4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1", 2925 + 50},         // major +6 clamped
    {"4k3/8/8/8/8/8/8/NNB1K3 w - - 0 1", 985 - 10 + 40},     // minor +3
    {"q3k3/8/8/8/8/8/8/RNB1K3 w - - 0 1", 1160 - 975 + 60},  // major -1, minor +2
};

class MaterialTable : public EvalTest, public testing::WithParamInterface<MaterialCase> {};

TEST_P(MaterialTable, Score) {
  EXPECT_EQ(MaterialScore(Setup(GetParam().fen)), GetParam().score) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialTable, testing::ValuesIn(kMaterialCases), NameByFen());

TEST_F(Driver, MoreThanEightPawnsCountAsEight) {
  Position pos = Setup("4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
  const int eight = MaterialScore(pos);
  pos.piece_count[WHITE][PAWN] = 9;  // only a hand-made record can hold this
  EXPECT_EQ(MaterialScore(pos), eight);
}

TEST_F(Driver, PhaseAboveCapIsTreatedAs24) {
  Position pos = Setup("qqqqk3/8/8/8/8/8/8/QQQQK3 w - - 0 1");
  ASSERT_EQ(pos.game_phase, 32);
  Evaluate(pos, -32000, 32000);
  EXPECT_EQ(EvalState.mg_weight, 24);
  EXPECT_EQ(EvalState.eg_weight, 0);
  EvaluateFast(pos);
  EXPECT_EQ(EvalState.mg_weight, 24);
}

// Material, tempo, trapped pieces, pawns and piece-square values, blended:
// what the lazy path returns.
int LazyEstimate(const Position& pos) {
  std::memset(&EvalState, 0, sizeof(EvalState));
  EvaluatePawns(pos);
  const int mg = EvalState.mg + pos.pst_mg[WHITE] - pos.pst_mg[BLACK];
  const int eg = EvalState.eg + pos.pst_eg[WHITE] - pos.pst_eg[BLACK];
  const int phase = pos.game_phase < 24 ? pos.game_phase : 24;
  const int score =
      MaterialScore(pos) + (pos.side_to_move == WHITE ? 5 : -5) + TrappedPiecesScore(pos);
  const int r = score + mg * phase / 24 + eg * (24 - phase) / 24;
  return pos.side_to_move == WHITE ? r : -r;
}

TEST_F(Driver, LazyCutReturnsTheEstimateOutsideTheWidenedWindow) {
  SetPercentages(100, 100, 100, 100);
  for (const char* fen :
       {kMiddlegame, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 4 4"}) {
    Position pos = Setup(fen);
    const int est = LazyEstimate(pos);
    const int full = Evaluate(pos, -32000, 32000);
    ASSERT_NE(est, full) << fen;

    // The piece terms are not run on the lazy path: a planted value stays.
    EvalState.piece_mg[WHITE] = 777;
    EXPECT_EQ(Evaluate(pos, 20000, 20001), est) << fen;
    EXPECT_EQ(EvalState.piece_mg[WHITE], 777);
    EXPECT_EQ(Evaluate(pos, -20001, -20000), est) << fen;

    // The estimate must lie strictly inside (alpha - 180, beta + 180).
    EXPECT_EQ(Evaluate(pos, est + 180, est + 300), est) << fen;
    EXPECT_EQ(Evaluate(pos, est + 179, est + 300), full) << fen;
    EXPECT_EQ(Evaluate(pos, est - 300, est - 180), est) << fen;
    EXPECT_EQ(Evaluate(pos, est - 300, est - 179), full) << fen;
  }
}

TEST_F(Driver, ZeroScoreBecomesOneBeforeTheScale) {
  SetPercentages(0, 0, 0, 0);
  // The gathered score is exactly 0 here; it is kept off the draw value as
  // +1 for White.
  EXPECT_EQ(Evaluate(Setup("7k/4P3/1p6/3K2N1/8/8/5r2/8 w - - 0 1"), -32000, 32000), 1);
  EXPECT_EQ(Evaluate(Setup("2r5/5P2/2p5/8/3K4/4N3/k7/8 b - - 0 1"), -32000, 32000), -1);
  // With bishops of opposite colours (scale 32) the +1 truncates to 0.
  const Position ocb = Setup("8/K7/1Pb5/5k2/p7/6B1/8/8 w - - 0 1");
  EXPECT_EQ(Evaluate(ocb, -32000, 32000), 0);
  EXPECT_EQ(EvalState.scale, 32);
}

TEST_F(Driver, FastEvaluationIsNeverZero) {
  // King and bishop against king: the draw scale is 0 for White's edge.
  const Position white = Setup("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  const Position black = Setup("4k3/8/8/8/8/8/8/2B1K3 b - - 0 1");
  EXPECT_EQ(Evaluate(white, -32000, 32000), 0);
  EXPECT_EQ(Evaluate(black, -32000, 32000), 0);
  EXPECT_EQ(EvaluateFast(white), 1);
  EXPECT_EQ(EvaluateFast(black), -1);
}

TEST_F(Driver, FastEvaluationLeavesOutTrappedPiecesAndPieceTerms) {
  SetPercentages(100, 100, 100, 100);
  // A white knight trapped on a7.
  const Position pos = Setup("r3k2r/Npp2ppp/p7/8/8/8/PPP2PPP/R3K2R w KQkq - 0 1");
  ASSERT_EQ(TrappedPiecesScore(pos), -150);
  const int trapped_and_tempo = -150 + 5;
  const int without = LazyEstimate(pos) - trapped_and_tempo;
  EXPECT_EQ(EvaluateFast(pos), without + 5);
}

TEST_F(Driver, PercentagesScaleEachColoursMobilityAndAttack) {
  const Position pos = Setup(kMiddlegame);
  SetPercentages(100, 100, 100, 100);
  Evaluate(pos, -32000, 32000);
  const EvalRecord full = EvalState;
  ASSERT_NE(full.mob_mg[WHITE], 0);
  ASSERT_NE(full.mob_mg[BLACK], 0);

  // "OwnMobility" 0 for White to move: White's mobility goes, Black keeps
  // the opponent percentage.
  Weights.own_mobility = 0;
  AssignSidePercentages(WHITE);
  Evaluate(pos, -32000, 32000);
  EXPECT_EQ(EvalState.mob_mg[WHITE], 0);
  EXPECT_EQ(EvalState.mob_eg[WHITE], 0);
  EXPECT_EQ(EvalState.mob_mg[BLACK], full.mob_mg[BLACK]);

  // 300 triples, with truncating division.
  SetPercentages(300, 50, 300, 50);
  Evaluate(pos, -32000, 32000);
  EXPECT_EQ(EvalState.mob_mg[WHITE], full.mob_mg[WHITE] * 3);
  EXPECT_EQ(EvalState.mob_eg[BLACK], full.mob_eg[BLACK] * 50 / 100);

  // Before any search the percentages are 0: no mobility, no king attack.
  SetPercentages(0, 0, 0, 0);
  Evaluate(pos, -32000, 32000);
  EXPECT_EQ(EvalState.mob_mg[WHITE] | EvalState.mob_mg[BLACK], 0);
  EXPECT_EQ(EvalState.king_attack[WHITE] | EvalState.king_attack[BLACK], 0);
}

TEST_F(Driver, StrengthNoiseFollowsTheKeyAndTheElo) {
  const Position white = Setup(kMiddlegame);
  const Position black = Setup(kStartBlack);
  const int base_white = Evaluate(white, -32000, 32000);
  const int base_black = Evaluate(black, -32000, 32000);
  const int fast_white = EvaluateFast(white);

  Options.limit_strength = 1;
  Options.uci_elo = 1600;  // divisor 100 in the full, 66 in the fast evaluation
  EXPECT_EQ(Evaluate(white, -32000, 32000) - base_white, 50 - (int)(white.key % 100));
  EXPECT_EQ(Evaluate(black, -32000, 32000) - base_black, -(50 - (int)(black.key % 100)));
  EXPECT_EQ(EvaluateFast(white) - fast_white, 33 - (int)(white.key % 66));

  // Just below 2600 the divisor is 0: no noise.
  Options.uci_elo = 2595;
  EXPECT_EQ(Evaluate(white, -32000, 32000), base_white);
  EXPECT_EQ(EvaluateFast(white), fast_white);
  // 2600 switches it off whatever the flag says; so does the flag.
  Options.uci_elo = 2600;
  EXPECT_EQ(Evaluate(white, -32000, 32000), base_white);
  Options.uci_elo = 600;
  Options.limit_strength = 0;
  EXPECT_EQ(Evaluate(white, -32000, 32000), base_white);

  // An Elo stored far out of range still gives a result inside the limits.
  Options.limit_strength = 1;
  Options.uci_elo = -2000000000;
  const int wild = Evaluate(white, -32000, 32000);
  EXPECT_LE(wild, 29999);
  EXPECT_GE(wild, -29999);
}

TEST(EvalCommand, StartPositionPrintsTheTempo) {
  const char kAnswer[] = " 5 \ninfo string centipawns, side to move\n";
  EXPECT_EQ(RunEngine("eval\n"), kAnswer);
  EXPECT_EQ(RunEngine(std::string("position fen ") + kStartBlack + "\neval\n"), kAnswer);
}

}  // namespace

namespace {

// The search's cache of evaluations answers exactly what the evaluation
// computes, whatever window the position was first seen with: the cached
// estimate only where the lazy cut would take it, the cached full value
// only when one was computed.
TEST_F(Driver, CachedEvaluationsEqualComputedOnes) {
  AssignSidePercentages(WHITE);
  const int windows[][2] = {{-32000, 32000}, {-20, 20},  {400, 401},  {-900, -899},
                            {0, 1},          {150, 250}, {-250, -150}};
  const int count = (int)std::size(windows);
  const std::vector<std::string> fens = SamplePositionFens(40, 3);
  std::vector<std::vector<int>> expected;
  for (const std::string& fen : fens) {
    expected.emplace_back();
    for (const auto& w : windows)
      expected.back().push_back(Evaluate(Setup(fen.c_str()), w[0], w[1]));
  }
  StartEvalCache();
  // Every position in every window, in both orders, so that each kind of
  // entry (estimate only, full value) is met by each kind of window.
  for (bool reverse : {false, true}) {
    for (size_t p = 0; p < fens.size(); p++) {
      const Position pos = Setup(fens[p].c_str());
      for (int i = 0; i < count; i++) {
        const int k = reverse ? count - 1 - i : i;
        ASSERT_EQ(Evaluate(pos, windows[k][0], windows[k][1]), expected[p][k])
            << fens[p] << " window " << windows[k][0] << " " << windows[k][1];
      }
    }
  }
  StopEvalCache();
}

}  // namespace
