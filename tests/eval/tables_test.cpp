// Spot checks of the start-up tables: piece-square values and their mirror
// for Black, mobility and zone rows, outposts, hemmed-bishop masks, pawn
// masks and the reach filter.
#include <gtest/gtest.h>

#include "eval/pst.h"
#include "eval_fixture.h"

namespace {

// Squares count from a1 = 0 along the rank, so d2 is 3 + 8 * 1 = 11. The name must be a lower-case
// file and a digit; nothing checks it.
int Sq(const char* name) {
  return (name[0] - 'a') + 8 * (name[1] - '1');
}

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
    const int s = Sq(c.square);
    EXPECT_EQ(PstMg[WHITE][c.type][s], c.mg) << c.type << c.square;
    EXPECT_EQ(PstEg[WHITE][c.type][s], c.eg) << c.type << c.square;
    // Both colours store values from their own point of view, so Black's entry has the same sign
    // as White's. Only the rank is flipped: d2 (11) becomes d7 (51).
    EXPECT_EQ(PstMg[BLACK][c.type][s ^ 56], c.mg) << c.type << c.square;
    EXPECT_EQ(PstEg[BLACK][c.type][s ^ 56], c.eg) << c.type << c.square;
  }
}

TEST(EvalTables, MobilityAndZoneRows) {
  // The second index is the number of squares that count. A knight has at most 8, a rook 14 and a
  // bishop 13, so the bishop entry for 14 lies beyond what one bishop can attack.
  EXPECT_EQ(MobilityMg[MOB_KNIGHT][8], 16);
  EXPECT_EQ(MobilityMg[MOB_BISHOP][13], 14);
  EXPECT_EQ(MobilityMg[MOB_BISHOP][14], 16);
  EXPECT_EQ(MobilityMg[MOB_ROOK][14], 15);
  EXPECT_EQ(MobilityEg[MOB_ROOK][14], 30);
  EXPECT_EQ(MobilityMg[MOB_QUEEN][22], 5);
  EXPECT_EQ(MobilityEg[MOB_QUEEN][22], 10);
  // The queen row drops to 0 after 22 squares, and 27 is the most a queen can attack on an open
  // board.
  for (int n = 23; n < 28; n++) {
    EXPECT_EQ(MobilityMg[MOB_QUEEN][n], 0);
    EXPECT_EQ(MobilityEg[MOB_QUEEN][n], 0);
  }
  EXPECT_EQ(ZoneAttackWeight[MOB_ROOK][11], 32);
  EXPECT_EQ(ZoneAttackWeight[MOB_QUEEN][7], 46);
}

TEST(EvalTables, OutpostsAndHemmedBishops) {
  EXPECT_EQ(KnightOutpostTable[WHITE][Sq("d6")], 12);
  // Black's d3 is White's d6 with the rank flipped, so both must hold 12.
  EXPECT_EQ(KnightOutpostTable[BLACK][Sq("d3")], 12);
  EXPECT_EQ(KnightOutpostTable[WHITE][Sq("d7")], 0);
  EXPECT_EQ(BishopOutpostTable[WHITE][Sq("c5")], 4);
  EXPECT_EQ(RookOutpostTable[WHITE][Sq("a5")], 8);
  // Not the mirror of the line above: h3 is on Black's sixth rank, while a5 is on White's fifth.
  EXPECT_EQ(RookOutpostTable[BLACK][Sq("h3")], 10);

  EXPECT_EQ(BishopBlockMask[WHITE][Sq("c1")], SquareBit(Sq("d2")));
  EXPECT_EQ(BishopBlockPenalty[WHITE][Sq("c1")], -20);
  EXPECT_EQ(BishopBlockMask[BLACK][Sq("c8")], SquareBit(Sq("d7")));
  EXPECT_EQ(BishopBlockPenalty[BLACK][Sq("c8")], -20);
  // The mask can hold more than one square: here the first two on the diagonal from a7 towards the
  // centre.
  EXPECT_EQ(BishopBlockMask[BLACK][Sq("a7")], SquareBit(Sq("b6")) | SquareBit(Sq("c5")));
  EXPECT_EQ(BishopBlockPenalty[BLACK][Sq("a7")], -10);
  EXPECT_EQ(BishopBlockMask[WHITE][Sq("d4")], 0u);
  EXPECT_EQ(BishopBlockPenalty[WHITE][Sq("f4")], -3);
}

TEST(EvalTables, PawnMasks) {
  // e4: d, e, f files on ranks 5 to 8.
  EXPECT_EQ(PopCount(PassedMask[WHITE][Sq("e4")]), 12);
  // On the edge only the a and b files count, 2 * 4 = 8 squares. More would mean the mask wrapped
  // round to the h-file.
  EXPECT_EQ(PopCount(PassedMask[WHITE][Sq("a4")]), 8);
  // Black looks down the board, so e4 leaves ranks 3 to 1 on three files, 9 squares.
  EXPECT_EQ(PopCount(PassedMask[BLACK][Sq("e4")]), 9);
  // Bit 1 of every byte is the b-file, the only neighbour of the a-file.
  EXPECT_EQ(AdjacentFilesMask[0], 0x0202020202020202ULL);
  // Beside and ahead on the neighbouring files.
  EXPECT_EQ(SupportMask[WHITE][Sq("e2")] & SquareBit(Sq("d2")), SquareBit(Sq("d2")));
  EXPECT_EQ(SupportMask[WHITE][Sq("e2")] & SquareBit(Sq("d1")), 0u);
  // The d and f files from rank 7 down to rank 1, 2 * 7 = 14; the pawn's own file is not included.
  EXPECT_EQ(PopCount(SupportMask[BLACK][Sq("e7")]), 14);
  EXPECT_EQ(IsolatedEgTable[BLACK][Sq("d7")], -22);
  EXPECT_EQ(CandidateEgTable[WHITE][Sq("b7")], 50);
  EXPECT_EQ(PassedMgTable[BLACK][Sq("b2")], 120);
  // d5 is Black's fourth rank, so this is the same 15 that the pawn tests expect for a white d4-e4
  // phalanx.
  EXPECT_EQ(PhalanxTable[BLACK][Sq("d5")], 15);
}

TEST(EvalTables, ReachFilter) {
  // A bishop on a1 reaches g7, next to a king on h8; a rook on a1 does not.
  EXPECT_TRUE(KingZoneReach[REACH_BISHOP][Sq("a1")][Sq("h8")]);
  EXPECT_FALSE(KingZoneReach[REACH_ROOK][Sq("a1")][Sq("h8")]);
  EXPECT_TRUE(KingZoneReach[REACH_QUEEN][Sq("a1")][Sq("h8")]);
  // The rook misses h1 itself but hits g2 and h2 beside it, and that is enough. The bishop's
  // diagonals from a2 end on b1 and g8, touching neither the king nor its neighbours.
  EXPECT_TRUE(KingZoneReach[REACH_ROOK][Sq("a2")][Sq("h1")]);
  EXPECT_FALSE(KingZoneReach[REACH_BISHOP][Sq("a2")][Sq("h1")]);
}

}  // namespace
