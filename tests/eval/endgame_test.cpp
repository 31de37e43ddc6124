// Pawnless endings and the draw scale: the king-driving term, every rule of
// the scale in order, and the piece values read at the time of the call.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval_fixture.h"
#include "support/case_names.h"

namespace {

struct PawnlessCase {
  const char* fen;
  int value;
};

const PawnlessCase kPawnlessCases[] = {
    // King and rook: 50 for the bare king, 40 - edge value + closeness.
    {"k7/8/8/8/8/2K5/8/7R w - - 0 1", 50 + 40 + 10 + 7},
    {"8/8/8/4k3/8/2K5/8/7R w - - 0 1", 50 + 40 - 60 + 10},
    // Knight and light bishop: the light corner a8 is the target.
    {"k7/8/3K4/8/8/8/8/4NB2 w - - 0 1", 50 + 40 + 10 + 9},
    {"7k/8/3K4/8/8/8/8/4NB2 w - - 0 1", 50 + 40 + 10 + 8 - 200},
    // With a dark bishop the corners swap.
    {"k7/8/3K4/8/8/8/8/2B1N3 w - - 0 1", 50 + 40 + 10 + 9 - 200},
    {"7k/8/3K4/8/8/8/8/2B1N3 w - - 0 1", 50 + 40 + 10 + 8},
    // Black the stronger side.
    {"7r/8/2k5/8/8/8/8/K7 w - - 0 1", -50 - 10 - 40 - 7},
    {"K7/8/3k4/8/8/8/8/4nb2 w - - 0 1", -50 - 10 - 40 - 9},
    {"7K/8/3k4/8/8/8/8/4nb2 w - - 0 1", -50 - 10 - 40 - 8 + 200},
    // Rook against bishop: no bare king, the weaker side is still driven.
    {"4k3/8/8/8/8/8/8/R3K2b w - - 0 1", 40 - 30 + 7},
    // The weaker side has 600 or more: nothing.
    {"4kbr1/8/8/8/8/8/8/Q3K2R w - - 0 1", 0},
    // Balanced material, or both kings bare.
    {"4k2r/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
};

class Pawnless : public EvalTest, public testing::WithParamInterface<PawnlessCase> {};

TEST_P(Pawnless, Value) {
  EXPECT_EQ(PawnlessScore(Setup(GetParam().fen)), GetParam().value) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, Pawnless, testing::ValuesIn(kPawnlessCases), NameByFen());

TEST(PawnlessTables, DistanceAndCorners) {
  EXPECT_EQ(KingDistanceBonus[0][63], 0);
  EXPECT_EQ(KingDistanceBonus[27][27], 14);
  EXPECT_EQ(KingDistanceBonus[1][17], 12);
  // Light corners a8 and h1 are 0 in the light table, dark corners 100.
  EXPECT_EQ(KbnLightCornerTable[56], 0);
  EXPECT_EQ(KbnLightCornerTable[7], 0);
  EXPECT_EQ(KbnLightCornerTable[0], 100);
  EXPECT_EQ(KbnLightCornerTable[63], 100);
  EXPECT_EQ(KbnLightCornerTable[2], 60);  // c1
  for (int s = 0; s < 64; s++) EXPECT_EQ(KbnDarkCornerTable[s], KbnLightCornerTable[s ^ 7]);
  EXPECT_TRUE(LIGHT_SQUARES & SquareBit(7));  // h1
  EXPECT_TRUE(DARK_SQUARES & SquareBit(0));   // a1
  EXPECT_EQ(PopCount(LIGHT_SQUARES), 32);
}

struct ScaleCase {
  const char* fen;
  int score;  // White-view score handed to the scale
  int scale;
};

const ScaleCase kScaleCases[] = {
    // 1. Too much material or too many pawns: nothing applies.
    {"4k3/8/8/8/8/8/8/Q3K2Q w - - 0 1", -100, 64},
    {"4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", -50, 64},
    // 2-3. The better side has no pawn and less than a rook.
    {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 50, 0},
    {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", -50, 64},
    {"4k1n1/8/8/8/8/8/4P3/4K3 w - - 0 1", -50, 0},
    {"4k1n1/8/8/8/8/8/4P3/4K3 w - - 0 1", 50, 64},
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 300, 0},
    // 4a-b. Two knights only hold when they are the worse side.
    {"4k2r/8/8/8/8/8/8/1NN1K3 w - - 0 1", -20, 0},
    {"4k2r/8/8/8/8/8/8/1NN1K3 w - - 0 1", 20, 64},
    {"1nn1k3/8/8/8/8/8/8/4K2R w - - 0 1", 20, 0},
    {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", 100, 64},
    // 4c. Pawnless balances scaled to 8, either sign.
    {"4k2r/8/8/8/8/8/8/4K2R w - - 0 1", 200, 8},
    {"4k2r/8/8/8/8/8/8/4K2R w - - 0 1", -200, 8},
    {"4kb2/8/8/8/8/8/8/2B1KN2 w - - 0 1", 100, 8},
    {"4k1n1/8/8/8/8/8/8/2B1KN2 w - - 0 1", 100, 8},
    {"4k2r/8/8/8/8/8/8/2B1KN2 w - - 0 1", 100, 8},
    {"2b1kn2/8/8/8/8/8/8/4K2R w - - 0 1", -100, 8},
    {"4kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 100, 8},
    {"4k2r/8/8/8/8/8/8/2B1KB2 w - - 0 1", 100, 8},
    {"2b1kb2/8/8/8/8/8/8/4KB2 w - - 0 1", -100, 8},
    {"3qk3/8/8/8/8/8/8/2B1KN2 w - - 0 1", -100, 64},
    // 5-6. A rook against minor pieces and pawns.
    {"4k1n1/8/8/8/8/8/8/4K2R w - - 0 1", 30, 32},
    {"4k1n1/8/8/8/8/8/8/4K2R w - - 0 1", -30, 0},  // Black better: rule 3
    {"4k1n1/4p3/8/8/8/8/8/4K2R w - - 0 1", 30, 32},
    {"4k2r/8/8/8/8/8/8/1N2K3 w - - 0 1", -30, 32},
    // 7-10. A minor piece up against a lone rook or queen.
    {"4k2r/8/8/8/8/8/8/2B1K2R w - - 0 1", 50, 32},
    {"4k2r/8/8/8/8/8/8/2B1K2R w - - 0 1", -50, 32},  // Black better: rule 6
    {"4k2r/8/8/8/8/8/8/1N2K2R w - - 0 1", 50, 32},
    {"2b1k2r/8/8/8/8/8/8/4K2R w - - 0 1", -50, 32},
    {"3qk3/8/8/8/8/8/8/3QK1N1 w - - 0 1", 50, 32},
    {"3qk1n1/8/8/8/8/8/8/3QK3 w - - 0 1", -50, 32},
    {"3qk1n1/8/8/8/8/8/8/3QK3 w - - 0 1", 50, 64},
    // 11. Bishops of opposite colours with one or two pawns each.
    {"2b1k3/4p3/8/8/8/8/4P3/2B1K3 w - - 0 1", 100, 32},
    {"2b1k3/3pp3/8/8/8/8/3PP3/2B1K3 w - - 0 1", -100, 32},
    {"4kb2/4p3/8/8/8/8/4P3/2B1K3 w - - 0 1", 100, 64},
    // 12. Bishop and pawn: the defending king in front on the colour the
    // bishop does not cover.
    {"k7/8/8/P7/8/8/8/2B1K1n1 w - - 0 1", 100, 0},
    {"k7/8/8/P7/8/8/8/2B1K1b1 w - - 0 1", 100, 0},
    {"8/k7/8/P7/8/8/8/2B1K1n1 w - - 0 1", 100, 64},
    {"7k/8/8/P7/8/8/8/2B1K1n1 w - - 0 1", 100, 64},
    // 13. The mirror for Black.
    {"2b1k3/8/8/8/p7/8/8/K5N1 w - - 0 1", -100, 0},
    {"2b1k3/8/8/8/p7/8/K7/6N1 w - - 0 1", -100, 64},
    // 14. Rook and pawn against rook.
    {"4k3/8/8/4P3/8/8/7r/R3K3 w - - 0 1", 100, 32},
    {"R7/P5k1/8/8/8/8/r7/4K3 w - - 0 1", 100, 0},
    {"R7/P6k/8/8/8/8/r7/4K3 w - - 0 1", 100, 0},
    {"R7/P4k2/8/8/8/8/r7/4K3 w - - 0 1", 100, 64},
    {"7R/1k5P/8/8/8/8/7r/4K3 w - - 0 1", 100, 0},
    {"3k4/8/8/8/4P3/8/7r/R3K3 w - - 0 1", 100, 64},
    // 15. The mirror for Black.
    {"r3k3/8/8/8/4p3/8/8/4K2R w - - 0 1", -100, 32},
    {"4k3/R7/8/8/8/8/p5K1/r7 w - - 0 1", -100, 0},
    {"4k3/7R/8/8/8/8/1K5p/7r w - - 0 1", -100, 0},
};

class DrawScale : public EvalTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(DrawScale, Rule) {
  const ScaleCase& c = GetParam();
  Position pos = Setup(c.fen);
  EvalState.scale = 64;
  ScaleForDraw(pos, c.score);
  EXPECT_EQ(EvalState.scale, c.scale) << c.fen << " score " << c.score;
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawScale, testing::ValuesIn(kScaleCases), NameByFen());

class DrawScaleValues : public EvalTest {};

// The scale reads the piece values at the time of the call; the material
// sums of a position keep the values of its set-up.
TEST_F(DrawScaleValues, CurrentPieceValuesDecide) {
  // Bishops against a rook: 2Bv against R gives 8; with the knight worth a
  // bishop, W = 2N and the worse side's rule gives 0.
  Position pos = Setup("4k2r/8/8/8/8/8/8/2B1KB2 w - - 0 1");
  EvalState.scale = 64;
  ScaleForDraw(pos, -40);
  EXPECT_EQ(EvalState.scale, 8);
  PieceValue[KNIGHT] = 335;
  EvalState.scale = 64;
  ScaleForDraw(pos, -40);
  EXPECT_EQ(EvalState.scale, 0);

  // A queen of 1200: queen and knight are 1525, above the bound.
  PieceValue[KNIGHT] = 325;
  PieceValue[QUEEN] = 1200;
  Position big = Setup("3qk3/8/8/8/8/8/8/3QK1N1 w - - 0 1");
  EvalState.scale = 64;
  ScaleForDraw(big, 50);
  EXPECT_EQ(EvalState.scale, 64);
}

TEST_F(DrawScaleValues, EvaluateMultipliesByTheScale) {
  SetPercentages(100, 100, 100, 100);
  for (const char* fen : {"4k2r/8/8/8/8/8/8/R3K3 w - - 0 1", "1k5r/8/8/8/8/8/8/R3K3 b - - 0 1"}) {
    Position pos = Setup(fen);
    const int scaled = Evaluate(pos, -32000, 32000);
    const int fast_scaled = EvaluateFast(pos);
    ASSERT_EQ(EvalState.scale, 8);
    // A rook value that no longer matches the material switches the rule
    // off and shows the unscaled score.
    PieceValue[ROOK] = 501;
    const int raw = Evaluate(pos, -32000, 32000);
    const int fast_raw = EvaluateFast(pos);
    ASSERT_EQ(EvalState.scale, 64);
    ASSERT_NE(raw, 0);
    EXPECT_EQ(scaled, raw * 8 / 64) << fen;
    EXPECT_EQ(fast_scaled,
              fast_raw * 8 / 64 == 0 ? (pos.side_to_move == WHITE ? 1 : -1) : fast_raw * 8 / 64)
        << fen;
    PieceValue[ROOK] = 500;
  }
}

}  // namespace
