// Perft counts against published values: the standard check that move
// generation, make/unmake and the legality test agree with every other engine.
#include "board/perft.h"

#include <gtest/gtest.h>

#include "board/position.h"
#include "support/case_names.h"

namespace {

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Depths chosen so the whole table runs in a few seconds; the deeper counts
// are checked by the perft benchmark (tools/perft_suite.sh).
const PerftCase kPerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
    // Smaller positions aimed at single rules.
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 4, 7059},         // short castling only
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 4, 7626},         // long castling only
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3, 13744},  // all castling
    {"8/8/8/8/8/8/6k1/4K2R b K - 0 1", 4, 2073},
    {"8/1k6/8/5N2/8/4n3/8/2K5 w - - 0 1", 4, 20534},
    {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 18135},  // under-promotions
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
    {"8/8/8/2k5/2pP4/8/B7/4K3 b - d3 0 3", 3, 492},  // en passant into a pin
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4, 13931},
    {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 4, 9287},  // en passant exposes the king
};

class PerftTable : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftTable, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, c.fen)) << c.fen;
  EXPECT_EQ(Perft(pos, c.depth), c.nodes) << c.fen;
  EXPECT_EQ(PerftMakingEveryMove(pos, c.depth), c.nodes) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Standard, PerftTable, testing::ValuesIn(kPerftCases), NameByFen());

}  // namespace
