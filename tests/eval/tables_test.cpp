// Spot checks of the start-up tables: piece-square values and their mirror
// for Black, mobility and zone rows, outposts, hemmed-bishop masks, pawn
// masks and the reach filter.
#include <gtest/gtest.h>

#include "eval/pst.h"
#include "eval_fixture.h"

namespace {

// The listed values are White's. Black's tables must hold the same numbers with the same sign on
// the rank-flipped square, so the -5 for a white pawn on d2 is also expected for a black pawn on
// d7.
TEST(EvalTables, PieceSquareValuesAndBlackMirror) {
  struct {
    int type;
    const char* square;
    int mg, eg;
  } cases[] = {
      {PAWN, "d2", -5, 10},      {PAWN, "a5", -15, 10},  {PAWN, "e7", 10, 10},
      {KNIGHT, "a8", -135, -40}, {KNIGHT, "d5", 20, 10}, {KNIGHT, "e1", -25, -15},
      {BISHOP, "c1", -16, -5},   {BISHOP, "b3", 5, 0},   {BISHOP, "d4", 10, 10},
      {ROOK, "d1", 4, 0},        {ROOK, "h8", 4, 0},     {ROOK, "a4", -4, 0},
      {QUEEN, "d1", -5, -8},     {QUEEN, "d4", 0, 8},    {QUEEN, "a8", 0, -24},
      {KING, "g1", 25, 10},      {KING, "e1", 0, 30},    {KING, "d4", -30, 60},
      {KING, "h8", -40, -10},
  };
  for (const auto& c : cases) {
    const int s = ParseSquare(c.square);
    EXPECT_EQ(PstMg[WHITE][c.type][s], c.mg) << c.type << c.square;
    EXPECT_EQ(PstEg[WHITE][c.type][s], c.eg) << c.type << c.square;
    EXPECT_EQ(PstMg[BLACK][c.type][s ^ 56], c.mg) << c.type << c.square;
    EXPECT_EQ(PstEg[BLACK][c.type][s ^ 56], c.eg) << c.type << c.square;
  }
}

// Rows are indexed by a number of squares. Bishop entry 14 lies past the 13 squares a bishop
// attacks at most, and must still continue the step of 2 from entry 13.
TEST(EvalTables, MobilityAndZoneRows) {
  EXPECT_EQ(MobilityMg[MOB_KNIGHT][8], 16);
  EXPECT_EQ(MobilityMg[MOB_BISHOP][13], 14);
  EXPECT_EQ(MobilityMg[MOB_BISHOP][14], 16);
  EXPECT_EQ(MobilityMg[MOB_ROOK][14], 15);
  EXPECT_EQ(MobilityEg[MOB_ROOK][14], 30);
  EXPECT_EQ(MobilityMg[MOB_QUEEN][22], 5);
  EXPECT_EQ(MobilityEg[MOB_QUEEN][22], 10);
  // The queen row drops to zero after 22 instead of growing; 27 is the most squares a queen can
  // attack, from the centre of an empty board.
  for (int n = 23; n < 28; n++) {
    EXPECT_EQ(MobilityMg[MOB_QUEEN][n], 0);
    EXPECT_EQ(MobilityEg[MOB_QUEEN][n], 0);
  }
  EXPECT_EQ(ZoneAttackWeight[MOB_ROOK][11], 32);
  EXPECT_EQ(ZoneAttackWeight[MOB_QUEEN][7], 46);
}

// Black's outposts are White's with the rank flipped: d3 for Black matches d6 for White, and h3
// matches h6.
TEST(EvalTables, OutpostsAndHemmedBishops) {
  EXPECT_EQ(KnightOutpostTable[WHITE][ParseSquare("d6")], 12);
  EXPECT_EQ(KnightOutpostTable[BLACK][ParseSquare("d3")], 12);
  EXPECT_EQ(KnightOutpostTable[WHITE][ParseSquare("d7")], 0);
  EXPECT_EQ(BishopOutpostTable[WHITE][ParseSquare("c5")], 4);
  EXPECT_EQ(RookOutpostTable[WHITE][ParseSquare("a5")], 8);
  EXPECT_EQ(RookOutpostTable[BLACK][ParseSquare("h3")], 10);

  EXPECT_EQ(BishopBlockMask[WHITE][ParseSquare("c1")], SquareBit(ParseSquare("d2")));
  EXPECT_EQ(BishopBlockPenalty[WHITE][ParseSquare("c1")], -20);
  EXPECT_EQ(BishopBlockMask[BLACK][ParseSquare("c8")], SquareBit(ParseSquare("d7")));
  EXPECT_EQ(BishopBlockPenalty[BLACK][ParseSquare("c8")], -20);
  // A mask can hold more than one square: b6 and c5 are the first two steps of the long diagonal
  // from a7.
  EXPECT_EQ(BishopBlockMask[BLACK][ParseSquare("a7")],
            SquareBit(ParseSquare("b6")) | SquareBit(ParseSquare("c5")));
  EXPECT_EQ(BishopBlockPenalty[BLACK][ParseSquare("a7")], -10);
  EXPECT_EQ(BishopBlockMask[WHITE][ParseSquare("d4")], 0u);
  EXPECT_EQ(BishopBlockPenalty[WHITE][ParseSquare("f4")], -3);
}

TEST(EvalTables, PawnMasks) {
  // e4: d, e, f files on ranks 5 to 8.
  EXPECT_EQ(PopCount(PassedMask[WHITE][ParseSquare("e4")]), 12);
  // On the edge only the a and b files remain: 2 files times 4 ranks.
  EXPECT_EQ(PopCount(PassedMask[WHITE][ParseSquare("a4")]), 8);
  // Black looks down the board, so ranks 3 to 1 on three files give 9.
  EXPECT_EQ(PopCount(PassedMask[BLACK][ParseSquare("e4")]), 9);
  // The a-file has only the b-file beside it; a shift that wrapped would also set bits on the
  // h-file.
  EXPECT_EQ(AdjacentFilesMask[0], 0x0202020202020202ULL);
  // Beside and ahead on the neighbouring files.
  EXPECT_EQ(SupportMask[WHITE][ParseSquare("e2")] & SquareBit(ParseSquare("d2")),
            SquareBit(ParseSquare("d2")));
  // A pawn behind gives no support in this mask, which is why e4 with d3 and f3 counts as
  // unsupported in the pawn term cases.
  EXPECT_EQ(SupportMask[WHITE][ParseSquare("e2")] & SquareBit(ParseSquare("d1")), 0u);
  // The d and f files from rank 7 down to rank 1: 2 times 7, with the pawn's own rank included.
  EXPECT_EQ(PopCount(SupportMask[BLACK][ParseSquare("e7")]), 14);
  EXPECT_EQ(IsolatedEgTable[BLACK][ParseSquare("d7")], -22);
  EXPECT_EQ(CandidateEgTable[WHITE][ParseSquare("b7")], 50);
  // For Black b2 is one step from promotion, the counterpart of b7 for White.
  EXPECT_EQ(PassedMgTable[BLACK][ParseSquare("b2")], 120);
  EXPECT_EQ(PhalanxTable[BLACK][ParseSquare("d5")], 15);
}

TEST(EvalTables, ReachFilter) {
  // A bishop on a1 reaches g7, next to a king on h8; a rook on a1 does not.
  EXPECT_TRUE(KingZoneReach[REACH_BISHOP][ParseSquare("a1")][ParseSquare("h8")]);
  // The rook's file and rank from a1 touch none of g7, g8 and h7; the queen below passes through
  // the bishop's diagonal alone.
  EXPECT_FALSE(KingZoneReach[REACH_ROOK][ParseSquare("a1")][ParseSquare("h8")]);
  EXPECT_TRUE(KingZoneReach[REACH_QUEEN][ParseSquare("a1")][ParseSquare("h8")]);
  // Along the second rank the rook comes to g2 and h2, beside the king on h1. The bishop's
  // diagonals from a2 lead to b1 and g8 and miss that corner.
  EXPECT_TRUE(KingZoneReach[REACH_ROOK][ParseSquare("a2")][ParseSquare("h1")]);
  EXPECT_FALSE(KingZoneReach[REACH_BISHOP][ParseSquare("a2")][ParseSquare("h1")]);
}

}  // namespace
