// King safety and fixed patterns: shelter values, the king-danger table and
// its gate, trapped pieces and the blocked c-pawn.
#include <gtest/gtest.h>

#include "eval_fixture.h"
#include "support/case_names.h"

namespace {

struct ShelterCase {
  const char* fen;
  int colour;
  int shelter;  // S of the colour, White's sign convention of its own king
};

const ShelterCase kShelterCases[] = {
    // King g1 behind f2, g2, h2 with enemy pawns on those files.
    {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 0},
    {"6k1/5ppp/8/8/8/7P/5PP1/6K1 w - - 0 1", WHITE, -11},
    // No h-pawn on either side: -36 - 10.
    {"6k1/5pp1/8/8/8/8/5PP1/6K1 w - - 0 1", WHITE, -46},
    // The rank-2 pawn decides even with another one further up.
    {"6k1/5ppp/8/8/6P1/8/5PPP/6K1 w - - 0 1", WHITE, 0},
    // g6: sixth rank (-32), and no black g-pawn (-10).
    {"6k1/5p1p/6P1/8/8/8/5P1P/6K1 w - - 0 1", WHITE, -42},
    // King e1 is not moved; three central files.
    {"3k4/3ppp2/8/8/8/8/3PPP2/4K3 w - - 0 1", WHITE, 0},
    // King c1 counts as b1: the c-file at half value.
    {"1k6/ppp5/8/8/8/2P5/PP6/2K5 w - - 0 1", WHITE, -5},
    {"1k6/ppp5/8/8/8/8/PP6/2K5 w - - 0 1", WHITE, -18},
    {"1k6/pp6/8/8/8/8/PP6/2K5 w - - 0 1", WHITE, -28},
    // A king in the centre: files c, d, e.
    {"4k3/2ppp3/8/8/3K4/3P4/2P1P3/8 w - - 0 1", WHITE, -5},
    // A king on the edge has only two files.
    {"4k3/pp6/8/8/K7/8/PP6/8 w - - 0 1", WHITE, 0},
    {"4k3/pp6/8/8/K7/8/P7/8 w - - 0 1", WHITE, -36},
    // Black counts from its own side: h6 is Black's third rank.
    {"6k1/5pp1/7p/8/8/8/5PPP/6K1 w - - 0 1", BLACK, -11},
    {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", BLACK, 0},
    {"1kr5/ppp5/8/8/8/8/PPP5/2K5 w - - 0 1", BLACK, 0},
};

class Shelter : public EvalTest, public testing::WithParamInterface<ShelterCase> {};

TEST_P(Shelter, FileValues) {
  const ShelterCase& c = GetParam();
  Position pos = Setup(c.fen);
  PrepareTerms(pos);
  EvaluateKing(pos, c.colour);
  EXPECT_EQ(EvalState.mg, c.colour == WHITE ? c.shelter : -c.shelter) << c.fen;
  EXPECT_EQ(EvalState.eg, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shelter, testing::ValuesIn(kShelterCases), NameByFen());

TEST(KingDanger, TableValues) {
  const int low[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 5, 7};
  for (int i = 0; i < 12; i++) EXPECT_EQ(KingDangerTable[i], low[i]) << i;
  const int telling[][2] = {{12, 14},   {13, 22},   {14, 29},  {15, 34},  {20, 51},
                            {30, 69},   {40, 83},   {50, 93},  {64, 106}, {100, 134},
                            {128, 154}, {200, 199}, {255, 232}};
  for (const auto& t : telling) EXPECT_EQ(KingDangerTable[t[0]], t[1]) << t[0];
  for (int i = 1; i < 256; i++) EXPECT_GE(KingDangerTable[i], KingDangerTable[i - 1]) << i;
}

class KingAttack : public EvalTest {};

TEST_F(KingAttack, WeightIsLimitedAndNeedsTwoAttackers) {
  const Position pos = Setup("6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1");
  struct {
    int weight, attackers, king_attack, weight_after;
  } cases[] = {
      {300, 3, 232, 255},  // limited to 255
      {255, 2, 232, 255}, {12, 2, 14, 12},
      {40, 1, 0, 0},  // one attacker: nothing, and the weight is cleared
      {0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    PrepareTerms(pos);
    EvalState.attack_weight[BLACK] = c.weight;
    EvalState.attackers[BLACK] = c.attackers;
    EvaluateKing(pos, BLACK);
    EXPECT_EQ(EvalState.king_attack[BLACK], c.king_attack) << c.weight << " " << c.attackers;
    EXPECT_EQ(EvalState.attack_weight[BLACK], c.weight_after);
    EXPECT_EQ(EvalState.king_attack[WHITE], 0);
  }
}

struct PatternCase {
  const char* fen;
  int value;
};

const PatternCase kTrappedCases[] = {
    {"4k3/Np6/p7/8/8/8/8/4K3 w - - 0 1", -150},   // knight a7, pawns a6 and b7
    {"4k3/N7/p7/8/8/8/8/4K3 w - - 0 1", -75},     // a6 only
    {"4k3/Np6/8/8/8/8/8/4K3 w - - 0 1", 0},       // b7 without a6
    {"4k3/6pN/7p/8/8/8/8/4K3 w - - 0 1", -150},   // knight h7
    {"4k3/8/Np6/p7/8/8/8/4K3 w - - 0 1", -75},    // knight a6, pawns a5 and b6
    {"4k3/8/6pN/7p/8/8/8/4K3 w - - 0 1", -75},    // knight h6
    {"4k3/8/8/8/8/P7/nP6/4K3 w - - 0 1", 150},    // black knight a2
    {"4k3/8/8/8/8/7P/7n/4K3 w - - 0 1", 75},      // black knight h2, h3 only
    {"4k3/8/8/8/7P/6Pn/8/4K3 w - - 0 1", 75},     // black knight h3
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -150},   // bishop a7
    {"1B2k3/2p5/8/8/8/8/8/4K3 w - - 0 1", -150},  // bishop b8
    {"4k1B1/5p2/8/8/8/8/8/4K3 w - - 0 1", -150},  // bishop g8
    {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", -150},   // bishop h7
    {"4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", -50},    // bishop h6
    {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -50},    // bishop a6
    {"4k3/8/8/8/8/8/2P5/1b2K3 w - - 0 1", 150},   // black bishop b1
    {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 150},    // black bishop a2
    {"4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", 50},     // black bishop h3
    {"4k3/8/8/8/8/8/5P2/4K1b1 w - - 0 1", 150},   // black bishop g1
    {"4k3/8/8/8/8/8/8/6KR w - - 0 1", -50},       // king g1, rook h1
    {"4k3/8/8/8/8/8/7R/5K1R w - - 0 1", -50},     // two shut-in rooks count once
    {"4k3/8/8/8/8/8/8/R1K5 w - - 0 1", -50},      // king c1, rook a1
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},        // king e1 shuts nothing in
    {"5k2/7r/8/8/8/8/8/4K3 w - - 0 1", 50},       // black king f8, rook h7
    {"rk6/8/8/8/8/8/8/4K3 w - - 0 1", 50},        // black king b8, rook a8
    {"4k3/N7/p7/8/8/8/8/R1K5 w - - 0 1", -125},   // independent terms add up
};

class TrappedPieces : public EvalTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(TrappedPieces, Value) {
  EXPECT_EQ(TrappedPiecesScore(Setup(GetParam().fen)), GetParam().value) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrappedPieces, testing::ValuesIn(kTrappedCases), NameByFen());

const PatternCase kBlockedCPawnCases[] = {
    {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - - 0 1", -15},
    {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - - 0 1", 0},  // e4 frees the position
    {"4k3/8/8/8/8/2N5/2P5/4K3 w - - 0 1", 0},     // no d4
    {"4k3/2p5/2n5/3p4/8/8/8/4K3 w - - 0 1", 15},
    {"4k3/2p5/2n5/3p4/3P4/2N5/2P5/4K3 w - - 0 1", 0},  // both
};

class BlockedCPawn : public EvalTest, public testing::WithParamInterface<PatternCase> {};

TEST_P(BlockedCPawn, Value) {
  EXPECT_EQ(BlockedCPawnScore(Setup(GetParam().fen)), GetParam().value) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedCPawn, testing::ValuesIn(kBlockedCPawnCases), NameByFen());

}  // namespace
