// Piece terms on small positions: pawn safety and outposts, mobility, hemmed
// bishops, rook files and the seventh rank, and the king-attack weight with
// its queen gate, contact checks and x-rays.
#include <gtest/gtest.h>

#include <climits>

#include "eval_fixture.h"
#include "support/case_names.h"

namespace {

enum Term { KNIGHTS, BISHOPS, ROOKS, QUEENS, BISHOPS_AND_ROOKS };

const int ANY = INT_MIN;  // field not checked

struct PieceCase {
  const char* fen;
  Term term;
  int colour;
  int preset_weight;  // attack_weight before the call
  int piece_mg, piece_eg, mob_mg, mob_eg, weight, attackers;
};

// Worked out by hand; the comments give the reasons.
const PieceCase kPieceCases[] = {
    // Knight d5 hit by the c6 pawn: -10, no outpost; all 8 squares count.
    {"4k3/8/2p5/3N4/8/8/8/4K3 w - - 0 1", KNIGHTS, WHITE, 0, -10, -10, 16, 16, 0, 0},
    // Knight d5 defended by e4, no enemy pawn can reach it: 2 + 4 + 9.
    {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", KNIGHTS, WHITE, 0, 15, 15, 16, 16, 0, 0},
    // Knight b1: own pawn d2 and the squares the b4 pawn attacks don't count.
    {"4k3/8/8/8/1p6/8/3P4/1N2K3 w - - 0 1", KNIGHTS, WHITE, 0, 4, 4, -16, -16, 0, 0},
    // Knight f5 hits g7 of the king zone, but only counts with a queen.
    {"6k1/8/8/5N2/8/8/8/4K3 w - - 0 1", KNIGHTS, WHITE, 0, 4, 4, 16, 16, 0, 0},
    {"6k1/8/8/5N2/8/8/8/Q3K3 w - - 0 1", KNIGHTS, WHITE, 0, 4, 4, 16, 16, 4, 1},
    // Black knight d4 defended by e5: Black's outpost table is the mirror.
    {"4k3/8/8/4p3/3n4/8/8/4K3 w - - 0 1", KNIGHTS, BLACK, 0, 15, 15, 16, 16, 0, 0},

    // Bishop f1 hemmed by e2 (-20); f1 lies in the g7 pawn's span.
    {"4k3/6p1/8/8/8/8/4P3/4KB2 w - - 0 1", BISHOPS, WHITE, 0, -20, -20, -4, -4, 0, 0},
    // Bishop b2 sees through its own queen: 9 squares, not 4.
    {"4k3/8/8/8/8/2Q5/1B6/4K3 w - - 0 1", BISHOPS, WHITE, 0, 4, 4, 8, 8, 0, 0},
    // Black bishop c8 hemmed by d7 (-20 + 4 outpost).
    {"2b1k3/3p4/8/8/8/8/8/4K3 w - - 0 1", BISHOPS, BLACK, 0, -16, -16, -4, -4, 0, 0},
    // Bishop e2 hit by the d3 pawn; its line to h5 meets a ray of the king.
    {"4k3/8/8/8/8/3p4/4B3/4K3 w - - 0 1", BISHOPS, WHITE, 0, -10, -10, 2, 2, 1, 0},

    // Rook a7: open file 10, seventh with a pawn there 20; a8 on a king ray.
    {"4k3/Rp6/8/8/8/8/8/4K3 w - - 0 1", ROOKS, WHITE, 0, 30, 30, 9, 18, 4, 0},
    // No pawn on the seventh and the king off the eighth: file bonus only.
    {"8/R7/4k3/8/8/8/8/4K3 w - - 0 1", ROOKS, WHITE, 0, 10, 10, 15, 30, 4, 0},
    // The king on the eighth is enough for the seventh-rank bonus.
    {"4k3/R7/8/8/8/8/8/4K3 w - - 0 1", ROOKS, WHITE, 0, 30, 30, 15, 30, 4, 0},
    // Half-open e-file reaching the zone at e7: 5, weight 5 + 4.
    {"4k3/4p3/8/8/8/8/8/4RK2 w - - 0 1", ROOKS, WHITE, 0, 5, 5, 12, 24, 9, 0},
    // Own pawn ahead: no file bonus; the own pawn counts for mobility.
    {"4k3/8/8/8/8/8/4P3/4RK2 w - - 0 1", ROOKS, WHITE, 0, 0, 0, 6, 12, 4, 0},
    // Rook d5 outpost defended by c4 (4), open file 10 reaching the zone.
    {"4k3/8/8/3R4/2P5/8/8/4K3 w - - 0 1", ROOKS, WHITE, 0, 14, 14, 15, 30, 14, 0},
    // Black rook on its seventh (rank 2) with a white pawn there.
    {"4k3/8/8/8/8/8/rP6/4K3 w - - 0 1", ROOKS, BLACK, 0, 30, 30, 9, 18, 4, 0},
    // Doubled rooks see through each other: 11 and 14 squares.
    {"4k3/8/8/8/8/8/R7/R3K3 w - - 0 1", ROOKS, WHITE, 0, 20, 20, 27, 54, 8, 0},

    // Without a queen the bishop and rook add no zone attacks and no
    // attackers, only the diagonal bonus (1) and the file bonus (5).
    {"6k1/5ppp/8/8/8/1B6/8/K4R2 w - - 0 1", BISHOPS_AND_ROOKS, WHITE, 0, 9, 9, ANY, ANY, 6, 0},
    // With a queen both count against the zone: + 4 + 7, two attackers.
    {"6k1/5ppp/8/8/8/1B6/Q7/K4R2 w - - 0 1", BISHOPS_AND_ROOKS, WHITE, 0, 9, 9, ANY, ANY, 17, 2},

    // Queen d4 on 27 squares: no mobility. Lines a4, d7, d8, e3, e4, e5, h8
    // (70), no contact check survives the king, zone d8, d7 (15).
    {"4k3/8/8/8/3Q4/8/8/1K6 w - - 0 1", QUEENS, WHITE, 0, 0, 0, 0, 0, 85, 1},
    // 22 squares is the last count that scores; 23 scores 0.
    {"4k3/6P1/8/8/8/8/1Q6/7K w - - 0 1", QUEENS, WHITE, 0, 0, 0, 5, 10, ANY, ANY},
    {"4k3/8/8/8/8/8/1Q6/7K w - - 0 1", QUEENS, WHITE, 0, 0, 0, 0, 0, ANY, ANY},
    // Contact check on h7, backed by the g5 knight: 30, lines h7 and e8
    // (20), zone h7 (9).
    {"7k/7p/8/6NQ/8/8/8/K7 w - - 0 1", QUEENS, WHITE, 0, 0, 0, 3, 8, 59, 1},
    // Without the knight the king takes back: no contact bonus; the open
    // fifth rank adds e5 to the lines.
    {"7k/7p/8/7Q/8/8/8/K7 w - - 0 1", QUEENS, WHITE, 0, 0, 0, 5, 10, 39, 1},
    // The same for Black, Black to move.
    {"k7/8/8/8/6nq/8/7P/7K b - - 0 1", QUEENS, BLACK, 0, 0, 0, 3, 8, 59, 1},
    // The exchange is always judged for the side to move: with White to move
    // Black's knight is taken as the first to answer, the exchange fails and
    // the contact bonus is not given.
    {"k7/8/8/8/6nq/8/7P/7K w - - 0 1", QUEENS, BLACK, 0, 0, 0, 3, 8, 29, 1},
    // A lone queen whose lines miss the king gathers nothing, so its zone
    // count stays shut...
    {"7k/6p1/8/8/8/2B5/PB6/QK6 w - - 0 1", QUEENS, WHITE, 0, 0, 0, 0, -2, 0, 0},
    // ...until some weight is there; then it counts the zone through its own
    // bishops (g7).
    {"7k/6p1/8/8/8/2B5/PB6/QK6 w - - 0 1", QUEENS, WHITE, 1, 0, 0, 0, -2, 10, 1},
};

class PieceTerms : public EvalTest, public testing::WithParamInterface<PieceCase> {};

TEST_P(PieceTerms, Values) {
  const PieceCase& c = GetParam();
  Position pos = Setup(c.fen);
  PrepareTerms(pos);
  EvalState.attack_weight[c.colour] = c.preset_weight;
  switch (c.term) {
    case KNIGHTS:
      EvaluateKnights(pos, c.colour);
      break;
    case BISHOPS:
      EvaluateBishops(pos, c.colour);
      break;
    case ROOKS:
      EvaluateRooks(pos, c.colour);
      break;
    case QUEENS:
      EvaluateQueens(pos, c.colour);
      break;
    case BISHOPS_AND_ROOKS:
      EvaluateBishops(pos, c.colour);
      EvaluateRooks(pos, c.colour);
      break;
  }
  const int k = c.colour;
  const int got[6] = {EvalState.piece_mg[k], EvalState.piece_eg[k],      EvalState.mob_mg[k],
                      EvalState.mob_eg[k],   EvalState.attack_weight[k], EvalState.attackers[k]};
  const int want[6] = {c.piece_mg, c.piece_eg, c.mob_mg, c.mob_eg, c.weight, c.attackers};
  const char* names[6] = {"piece_mg", "piece_eg", "mob_mg", "mob_eg", "attack_weight", "attackers"};
  for (int i = 0; i < 6; i++) {
    if (want[i] != ANY) {
      EXPECT_EQ(got[i], want[i]) << names[i] << " in " << c.fen;
    }
  }
  // The other colour is untouched.
  EXPECT_EQ(EvalState.piece_mg[k ^ 1] | EvalState.mob_mg[k ^ 1] | EvalState.attackers[k ^ 1], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceTerms, testing::ValuesIn(kPieceCases), NameByFen());

class AttackSets : public EvalTest {};

TEST_F(AttackSets, ZonesPawnAttacksAndSpans) {
  Position pos = Setup("8/8/4k3/8/2p5/8/P6P/4K3 w - - 0 1");
  PrepareTerms(pos);
  auto bit = [](const char* s) { return SquareBit(ParseSquare(s)); };
  // White attacks the black king's neighbourhood and the rank behind it.
  Bitboard zone = 0;
  for (const char* s : {"d5", "e5", "f5", "d6", "f6", "d7", "e7", "f7", "e6", "d8", "e8", "f8"})
    zone |= bit(s);
  EXPECT_EQ(EvalState.king_zone[WHITE], zone);
  // Black attacks around e1 and the rank below it, which is off the board.
  Bitboard black_zone = 0;
  for (const char* s : {"d1", "f1", "d2", "e2", "f2", "e1"}) black_zone |= bit(s);
  EXPECT_EQ(EvalState.king_zone[BLACK], black_zone);
  // Pawn attacks do not wrap around the board edge.
  EXPECT_EQ(EvalState.pawn_attacks[WHITE], bit("b3") | bit("g3"));
  EXPECT_EQ(EvalState.pawn_attacks[BLACK], bit("b3") | bit("d3"));
  EXPECT_EQ(EvalState.pawn_span[BLACK],
            bit("b3") | bit("b2") | bit("b1") | bit("d3") | bit("d2") | bit("d1"));
  EXPECT_EQ(EvalState.pawn_span[WHITE] & bit("g8"), bit("g8"));
  EXPECT_EQ(PopCount(EvalState.pawn_span[WHITE]), 12);
}

}  // namespace
