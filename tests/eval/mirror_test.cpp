// Colour symmetry: a position and its colour-flipped mirror evaluate alike
// from the side to move's view, on both paths, with the lazy cut, and with the
// own/opponent percentages assigned relative to the side to move.
//
// Two effects are not mirror-symmetric by design and are kept out of the
// comparison:
// - The strength-limit noise is derived from the position key, and the
//   mirror has a different key. It is off at the default settings used here.
// - A gathered score of exactly 0 is turned into +1 (White's view) before the
//   draw scale in Evaluate, and a final 0 into +1 in EvaluateFast; the mirror
//   gets +1 for White as well, and the draw-scale rules that look at the sign
//   of the score may then differ. So two results that are both 0 or +1 from
//   White's view count as equal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "eval/evaluate.h"
#include "eval_fixture.h"
#include "sample_positions.h"

namespace {

class Mirror : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    fens_ = SamplePositionFens(15, 20240611);
  }

  // How the percentages are set before evaluating a position.
  enum PercentMode { PERCENT_ZERO, PERCENT_EQUAL, PERCENT_OWN_OPP };

  static void ApplyPercentages(PercentMode mode, const Position& pos) {
    if (mode == PERCENT_ZERO) SetPercentages(0, 0, 0, 0);
    if (mode == PERCENT_EQUAL) SetPercentages(100, 100, 100, 100);
    if (mode == PERCENT_OWN_OPP) AssignSidePercentages(pos.side_to_move);
  }

  // a for the position, b for its mirror, both from the side to move.
  bool Same(const Position& pos, int a, int b) {
    comparisons_++;
    if (a == b) return true;
    // White's view of both: the mirror should be the negation. The zero rule
    // leaves both at 0 or +1 instead.
    const int white_a = pos.side_to_move == WHITE ? a : -a;
    const int white_b = pos.side_to_move == WHITE ? -b : b;
    exempt_++;
    return (white_a == 0 || white_a == 1) && (white_b == 0 || white_b == 1);
  }

  void CheckAll(PercentMode mode) {
    static const int kWindows[][2] = {
        {-32000, 32000}, {-30, 30}, {200, 260}, {-260, -200}, {900, 901}, {-2000, -1500},
    };
    int compared = 0;
    for (const std::string& fen : fens_) {
      Position pos = Setup(fen.c_str());
      Position mirror = Setup(MirrorFen(pos).c_str());
      for (const auto& w : kWindows) {
        ApplyPercentages(mode, pos);
        const int a = Evaluate(pos, w[0], w[1]);
        ApplyPercentages(mode, mirror);
        const int b = Evaluate(mirror, w[0], w[1]);
        EXPECT_TRUE(Same(pos, a, b))
            << fen << " window " << w[0] << " " << w[1] << ": " << a << " vs mirror " << b;
      }
      ApplyPercentages(mode, pos);
      const int a = EvaluateFast(pos);
      ApplyPercentages(mode, mirror);
      const int b = EvaluateFast(mirror);
      EXPECT_TRUE(Same(pos, a, b)) << fen << " fast: " << a << " vs mirror " << b;
      compared++;
    }
    EXPECT_GE(compared, 400);
    // The zero rule is rare; many exemptions would hide real faults.
    EXPECT_LE(exempt_, comparisons_ / 20);
  }

  std::vector<std::string> fens_;
  int comparisons_ = 0;
  int exempt_ = 0;
};

TEST_F(Mirror, PercentagesZero) {
  CheckAll(PERCENT_ZERO);
}
TEST_F(Mirror, PercentagesEqual) {
  CheckAll(PERCENT_EQUAL);
}
TEST_F(Mirror, DefaultOwnAndOpponentPercentages) {
  CheckAll(PERCENT_OWN_OPP);
}

TEST_F(Mirror, UnequalOwnAndOpponentPercentages) {
  Weights.own_mobility = 140;
  Weights.opp_mobility = 70;
  Weights.own_attack = 180;
  Weights.opp_attack = 60;
  CheckAll(PERCENT_OWN_OPP);
}

// The sample must reach the terms the mirror check is meant to cover.
TEST_F(Mirror, SampleCoversTheTerms) {
  SetPercentages(100, 100, 100, 100);
  int king_attack = 0, scaled = 0, pawnless = 0, lazy_far = 0;
  for (const std::string& fen : fens_) {
    Position pos = Setup(fen.c_str());
    Evaluate(pos, -32000, 32000);
    if (EvalState.king_attack[WHITE] || EvalState.king_attack[BLACK]) king_attack++;
    if (EvalState.scale != 64) scaled++;
    if (!pos.type_bb[PAWN]) pawnless++;
    if (Evaluate(pos, 900, 901) != Evaluate(pos, -32000, 32000)) lazy_far++;
  }
  EXPECT_GE(king_attack, 20);
  EXPECT_GE(scaled, 20);
  EXPECT_GE(pawnless, 60);
  EXPECT_GE(lazy_far, 100);
}

}  // namespace
