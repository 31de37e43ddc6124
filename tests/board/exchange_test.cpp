// Static exchange on single squares: undefended and defended targets, pieces
// joining from behind, and kings that may only take undefended pieces.
#include "board/exchange.h"

#include <gtest/gtest.h>

#include "board/position.h"
#include "support/case_names.h"

namespace {

struct ExchangeCase {
  const char* fen;
  const char* from;
  const char* to;
  int gain;
};

// Default piece values: knight 325, bishop 335, rook 500, queen 975, pawn 0.
const ExchangeCase kExchangeCases[] = {
    // Undefended target.
    {"4k3/8/8/4n3/8/8/8/4RK2 w - - 0 1", "e1", "e5", 325},
    // Defended by a pawn: the rook is lost for the knight.
    {"4k3/8/3p4/4n3/8/8/8/4RK2 w - - 0 1", "e1", "e5", -175},
    // A pawn takes the same knight: the pawn is worth nothing.
    {"4k3/8/3p4/4n3/3P4/8/8/5K2 w - - 0 1", "d4", "e5", 325},
    // Defended by a rook; a second rook behind the first joins the exchange.
    {"4r1k1/8/8/4n3/8/8/4R3/4RK2 w - - 0 1", "e2", "e5", 325},
    {"4r1k1/8/8/4n3/8/8/4R3/5K2 w - - 0 1", "e2", "e5", -175},
    // A queen behind the bishop on the diagonal.
    {"5rk1/8/5n2/8/8/2B5/1Q6/6K1 w - - 0 1", "c3", "f6", 325},
    {"5rk1/8/5n2/8/8/2B5/8/6K1 w - - 0 1", "c3", "f6", -10},
    // A rook behind the first mover does not help on a diagonal.
    {"5rk1/8/5n2/8/8/2B5/8/R5K1 w - - 0 1", "c3", "f6", -10},
    // The king takes an undefended piece, but never a defended one.
    {"6k1/8/8/8/8/8/4n3/4K3 w - - 0 1", "e1", "e2", 325},
    {"4r1k1/8/8/8/8/8/4n3/4K3 w - - 0 1", "e1", "e2", -32765},
    // The defending king recaptures only when nothing else attacks.
    {"8/8/8/3k4/4n3/8/8/4RK2 w - - 0 1", "e1", "e4", -175},
    {"8/8/8/3k4/4n3/8/6B1/4RK2 w - - 0 1", "e1", "e4", 325},
    // An empty square: the risk of moving there.
    {"4k3/8/8/2p5/8/8/8/3QK3 w - - 0 1", "d1", "d4", -975},
    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1", "d4", 0},
    // Black to move: queen takes a rook defended by a knight.
    {"3qk3/8/8/3R4/8/4N3/8/4K3 b - - 0 1", "d8", "d5", -475},
    // Several attackers each: the cheaper pieces go first.
    {"3rk3/3r4/8/3n4/8/3R4/3Q4/4K3 w - - 0 1", "d3", "d5", -175},
};

class StaticExchangeTable : public testing::TestWithParam<ExchangeCase> {};

TEST_P(StaticExchangeTable, GivesExpectedGain) {
  const ExchangeCase& c = GetParam();
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, c.fen)) << c.fen;
  EXPECT_EQ(StaticExchange(pos, ParseSquare(c.from), ParseSquare(c.to)), c.gain)
      << c.fen << " " << c.from << c.to;
}

// Named by number, position and the capture's squares.
INSTANTIATE_TEST_SUITE_P(Cases, StaticExchangeTable, testing::ValuesIn(kExchangeCases),
                         [](const testing::TestParamInfo<ExchangeCase>& case_info) {
                           const ExchangeCase& c = case_info.param;
                           return CaseName(case_info.index, FenHead(c.fen) + " " + c.from + c.to,
                                           80);
                         });

}  // namespace
