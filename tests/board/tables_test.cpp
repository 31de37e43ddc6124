// Attack tables, masks, bit utilities and keys against slow reference
// computations that walk the rays square by square.
#include <gtest/gtest.h>

#include <random>

#include "board/position.h"

namespace {

// The set of the one named square.
Bitboard Sq(const char* name) {
  return SquareBit(ParseSquare(name));
}

// Reference slider attacks: walk each ray until the first blocker.
Bitboard WalkRays(Bitboard occ, int s, const int (*dirs)[2], int n) {
  Bitboard set = 0;
  for (int i = 0; i < n; i++) {
    int f = s & 7, r = s >> 3;
    for (;;) {
      f += dirs[i][0];
      r += dirs[i][1];
      if (f < 0 || f > 7 || r < 0 || r > 7) break;
      set |= SquareBit(r * 8 + f);
      if (occ & SquareBit(r * 8 + f)) break;
    }
  }
  return set;
}

const int kRookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int kBishopDirs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

TEST(Tables, SliderAttacksMatchRayWalkOnRandomOccupancies) {
  std::mt19937_64 rng(12345);
  for (int trial = 0; trial < 4000; trial++) {
    // Mix sparse and dense boards.
    Bitboard occ = rng() & rng();
    if (trial % 3 == 0) occ &= rng();
    for (int s = 0; s < 64; s++) {
      ASSERT_EQ(RookAttacks(occ, s), WalkRays(occ, s, kRookDirs, 4)) << s;
      ASSERT_EQ(BishopAttacks(occ, s), WalkRays(occ, s, kBishopDirs, 4)) << s;
      // The piece's own square in the occupancy changes nothing.
      ASSERT_EQ(RookAttacks(occ | SquareBit(s), s), RookAttacks(occ & ~SquareBit(s), s));
      ASSERT_EQ(BishopAttacks(occ | SquareBit(s), s), BishopAttacks(occ & ~SquareBit(s), s));
    }
  }
}

TEST(Tables, NamedSliderCases) {
  EXPECT_EQ(PopCount(RookAttacks(0, 0)), 14);
  EXPECT_EQ(RookAttacks(Sq("c1") | Sq("a4"), 0),
            Sq("b1") | Sq("c1") | Sq("a2") | Sq("a3") | Sq("a4"));
  int d4 = 27;
  EXPECT_EQ(PopCount(BishopAttacks(0, d4)), 13);
  Bitboard with_f6 = BishopAttacks(Sq("f6"), d4);
  EXPECT_TRUE(with_f6 & Sq("f6"));
  EXPECT_FALSE(with_f6 & Sq("g7"));
  EXPECT_EQ(EmptyRookAttacks[d4], RookAttacks(0, d4));
  EXPECT_EQ(EmptyBishopAttacks[d4], BishopAttacks(0, d4));
}

TEST(Tables, StepAttacks) {
  EXPECT_EQ(PawnAttackTable[WHITE][15], Sq("g3"));             // h2
  EXPECT_EQ(PawnAttackTable[WHITE][56], 0u);                   // a8
  EXPECT_EQ(PawnAttackTable[BLACK][0], 0u);                    // a1
  EXPECT_EQ(PawnAttackTable[BLACK][36], Sq("d4") | Sq("f4"));  // e5
  EXPECT_EQ(KnightAttackTable[0], Sq("b3") | Sq("c2"));
  EXPECT_EQ(PopCount(KnightAttackTable[27]), 8);
  EXPECT_EQ(KingAttackTable[63], Sq("g8") | Sq("g7") | Sq("h7"));
}

TEST(Tables, LineMasks) {
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(DiagMask[s], WalkRays(0, s, kBishopDirs, 2) | SquareBit(s)) << s;
    EXPECT_EQ(AntiDiagMask[s], WalkRays(0, s, kBishopDirs + 2, 2) | SquareBit(s)) << s;
  }
}

TEST(Tables, BitUtilities) {
  EXPECT_EQ(LowestSquare(1ULL << 63), 63);
  EXPECT_EQ(LowestSquare(0x8000000000000001ULL), 0);
  EXPECT_EQ(PopCount(~0ULL), 64);
  EXPECT_EQ(PopCount(0), 0);
  const int first[8] = {0, 1, 2, 7, 3, 13, 8, 19};
  for (int i = 0; i < 8; i++) EXPECT_EQ(BitIndex[i], first[i]);
  Bitboard b = Sq("c3") | Sq("a1") | Sq("h8");
  EXPECT_EQ(PopLowest(b), 0);
  EXPECT_EQ(PopLowest(b), 18);
  EXPECT_EQ(PopLowest(b), 63);
  EXPECT_EQ(b, 0u);
}

TEST(Tables, StandardCastlingRightsMask) {
  for (int s = 0; s < 64; s++) {
    int expected = 15;
    if (s == 0) expected = 13;
    if (s == 4) expected = 12;
    if (s == 7) expected = 14;
    if (s == 56) expected = 7;
    if (s == 60) expected = 3;
    if (s == 63) expected = 11;
    EXPECT_EQ(StandardCastling.rights_mask[s], expected) << s;
  }
}

// The keys are part of the book file format; these values pin the generator
// and its draw order.
TEST(Tables, KeysComeFromTheFixedGenerator) {
  EXPECT_EQ(PieceKey[0][0], 1103515245ULL + 12345ULL);
  uint64_t state = 1;
  for (int i = 0; i < 792; i++) {
    state = state * 1103515245ULL + 12345ULL;
    uint64_t key = i < 768   ? PieceKey[i / 64][i % 64]
                   : i < 784 ? CastleKey[i - 768]
                             : EpKey[i - 784];
    ASSERT_EQ(key, state) << i;
  }
}

}  // namespace

namespace {

// Both ways of counting bits (the processor's instruction where the program
// found one at start-up, and the portable count) give the plain count.
TEST(Tables, PopCountBothWays) {
  std::mt19937_64 rng(5);
  const bool found = CpuHasPopcnt;
  for (bool use_instruction : {false, found}) {
    CpuHasPopcnt = use_instruction;
    for (int i = 0; i < 20000; i++) {
      Bitboard b = rng() & rng();  // sparse as well as dense sets
      if (i % 3 == 0) b = rng();
      int plain = 0;
      for (Bitboard c = b; c; c &= c - 1) plain++;
      ASSERT_EQ(PopCount(b), plain) << b;
    }
    EXPECT_EQ(PopCount(0), 0);
    EXPECT_EQ(PopCount(~0ULL), 64);
  }
  CpuHasPopcnt = found;
}

}  // namespace

namespace {

TEST(Tables, BetweenAndLineMasks) {
  const Bitboard long_diagonal = 0x8040201008040201ULL;
  EXPECT_EQ(BetweenMask[0][63], long_diagonal & ~SquareBit(0) & ~SquareBit(63));
  EXPECT_EQ(LineMask[0][18], long_diagonal);                  // a1 and c3
  EXPECT_EQ(BetweenMask[4][7], SquareBit(5) | SquareBit(6));  // e1 to h1
  EXPECT_EQ(LineMask[4][60], FILE_A << 4);                    // e1 and e8
  EXPECT_EQ(BetweenMask[4][5], 0u);                           // neighbours
  EXPECT_EQ(BetweenMask[0][17], 0u);                          // a1, b3: no line
  EXPECT_EQ(LineMask[0][17], 0u);
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      EXPECT_EQ(BetweenMask[a][b], BetweenMask[b][a]);
      EXPECT_EQ(BetweenMask[a][b] & ~LineMask[a][b], 0u);
    }
}

}  // namespace
