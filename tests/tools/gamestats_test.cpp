// The PGN reader and the counts of the stylestats and matethreat tools, on
// small hand-made games whose counts are known.
#include "../../tools/gamestats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

PgnGame OnlyGame(const std::string& text) {
  std::vector<PgnGame> games = ReadPgnText(text);
  EXPECT_EQ(games.size(), 1u);
  return games.empty() ? PgnGame() : games[0];
}

std::string MovesText(const PgnGame& game) {
  std::string out;
  for (Move m : game.moves) {
    char buffer[8];
    MoveToText(m, buffer);
    if (!out.empty()) out += ' ';
    out += buffer;
  }
  return out;
}

TEST(PgnReader, SplitsGamesAndSkipsCommentsVariationsAndMarks) {
  const std::string text =
      "[Event \"test\"]\n[White \"Alpha\"]\n[Black \"Beta \\\"B\\\"\"]\n[Result \"1-0\"]\n\n"
      "1. e4 {a comment (with a bracket} e5 2.Nf3 $1 (2. Nc3 Nc6 (2... Nf6)) Nc6 ; rest of line\n"
      "3. Bb5 a6 1-0\n\n"
      "[White \"Beta\"]\r\n[Black \"Alpha\"]\r\n[Result \"1/2-1/2\"]\r\n"
      "[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\r\n\r\n"
      "1. O-O Kd7 2. Rd1+ 1/2-1/2\r\n";
  std::vector<PgnGame> games = ReadPgnText(text);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].white, "Alpha");
  EXPECT_EQ(games[0].black, "Beta \"B\"");
  EXPECT_EQ(games[0].result, "1-0");
  EXPECT_TRUE(games[0].complete);
  EXPECT_EQ(MovesText(games[0]), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  EXPECT_EQ(games[1].start_fen, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(MovesText(games[1]), "e1g1 e8d7 f1d1");
  EXPECT_EQ(ColourOf(games[1], "Alpha"), BLACK);
  EXPECT_EQ(ColourOf(games[1], "Gamma"), -1);
  EXPECT_EQ(ResultFor(games[1], BLACK), 0.5);
  EXPECT_EQ(ResultFor(games[0], BLACK), 0.0);
}

TEST(PgnReader, MarksAGameWithAnIllegalMoveIncomplete) {
  PgnGame game =
      OnlyGame("[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 e5 2. Ke3 Nc6 *\n");
  EXPECT_FALSE(game.complete);
  EXPECT_EQ(game.bad_word, "Ke3");
  EXPECT_EQ(MovesText(game), "e2e4 e7e5");
  EXPECT_EQ(ResultFor(game, WHITE), -1.0);

  game = OnlyGame("[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n");
  EXPECT_FALSE(game.complete);
}

struct SideCase {
  const char* pgn;
  int colour, skip;
  int checks, captures, pushes;
  bool gave_material;
  int mobility_sum, turns;
};

// K+R against a lone king: short castling is 1 of White's 15 moves and
// gives check from f1 (Black then has e8, e7, g8 and g7). A knight behind
// for six plies and then taken is material given up unless the game is
// lost; behind for two plies it is an exchange. Pawn pushes count on the f-,
// g- and h-files only and never when they capture; en passant is a capture.
const SideCase SIDE_CASES[] = {
    {"[FEN \"5k2/8/8/8/8/8/8/4K2R w K - 0 1\"]\n[Result \"*\"]\n\n1. O-O+ Kg7 *", WHITE, 0, 1, 0, 0,
     false, 15, 1},
    {"[FEN \"5k2/8/8/8/8/8/8/4K2R w K - 0 1\"]\n[Result \"*\"]\n\n1. O-O+ Kg7 *", BLACK, 0, 0, 0, 0,
     false, 4, 1},
    {"[FEN \"4k3/8/8/8/8/8/8/n3K3 w - - 0 1\"]\n[Result \"1/2-1/2\"]\n\n"
     "1. Kd1 Kd8 2. Kc1 Kc8 3. Kb1 Kb8 4. Kxa1 1/2-1/2",
     WHITE, 0, 0, 1, 0, true, 5 + 4 + 4 + 4, 4},
    {"[FEN \"4k3/8/8/8/8/8/8/n3K3 w - - 0 1\"]\n[Result \"0-1\"]\n\n"
     "1. Kd1 Kd8 2. Kc1 Kc8 3. Kb1 Kb8 4. Kxa1 0-1",
     WHITE, 0, 0, 1, 0, false, 17, 4},
    {"[FEN \"4k3/8/8/8/8/8/8/n3K3 w - - 0 1\"]\n[Result \"1/2-1/2\"]\n\n"
     "1. Kd1 Kd8 2. Kc1 Kc8 3. Kb1 Kb8 4. Kxa1 1/2-1/2",
     WHITE, 2, 0, 1, 0, true, 12, 3},
    {"[FEN \"4k3/8/8/8/8/8/8/n3K3 w - - 0 1\"]\n[Result \"1/2-1/2\"]\n\n"
     "1. Kd1 Kd8 2. Kc1 Kc8 3. Kb1 Kb8 4. Kxa1 1/2-1/2",
     WHITE, 4, 0, 1, 0, false, 8, 2},
    {"[FEN \"4k3/8/8/8/8/8/8/2n1K3 w - - 0 1\"]\n[Result \"1/2-1/2\"]\n\n"
     "1. Kd1 Kd8 2. Kxc1 1/2-1/2",
     WHITE, 0, 0, 1, 0, false, 4 + 4, 2},
    {"[FEN \"4k3/8/8/5pP1/8/8/8/4K3 w - f6 0 1\"]\n[Result \"*\"]\n\n1. gxf6 Kd7 2. f7 Kc7 "
     "3. Kf2 *",
     WHITE, 0, 0, 1, 1, false, 7 + 6 + 9, 3},
    {"[Result \"0-1\"]\n\n1. f4 e5 2. g4 Qh4# 0-1", WHITE, 0, 0, 0, 2, false, 20 + 21, 2},
    {"[Result \"0-1\"]\n\n1. f4 e5 2. g4 Qh4# 0-1", BLACK, 0, 1, 0, 0, false, 20 + 31, 2},
    {"[Result \"0-1\"]\n\n1. f4 e5 2. g4 Qh4# 0-1", WHITE, 2, 0, 0, 1, false, 21, 1},
};

TEST(SideCounts, CountsChecksCapturesPushesMaterialAndMobility) {
  for (const SideCase& c : SIDE_CASES) {
    const PgnGame game = OnlyGame(c.pgn);
    ASSERT_TRUE(game.complete) << c.pgn << ": " << game.bad_word;
    const SideCounts counts = CountSide(game, c.colour, c.skip);
    const std::string where = std::string(c.pgn) + " colour " + std::to_string(c.colour) +
                              " skip " + std::to_string(c.skip);
    EXPECT_EQ(counts.plies, (int)game.moves.size()) << where;
    EXPECT_EQ(counts.checks, c.checks) << where;
    EXPECT_EQ(counts.captures, c.captures) << where;
    EXPECT_EQ(counts.kingside_pushes, c.pushes) << where;
    EXPECT_EQ(counts.gave_material, c.gave_material) << where;
    EXPECT_EQ(counts.mobility_sum, c.mobility_sum) << where;
    EXPECT_EQ(counts.turns, c.turns) << where;
  }
}

// Back rank, no threat yet: of White's 20 moves only Ra1 lets Black mate
// (Rxa1#); a rook leaving along the b-file can still come back to b1.
const char BACK_RANK[] = "r5k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1";
// Ra1# is threatened: the king, a pawn move giving it air, Na3 or Nc3
// (covering b1) and Na7 (closing the a-file) answer it; Nc7, Nd4 and Nd6, 3
// of the 11 moves, do not. In the games below, a later turn in check from a1
// whose only move is a block on b1 (taken with mate) is unavoidable.
const char THREAT[] = "r5k1/5ppp/8/1N6/8/8/6PP/7K w - - 0 1";

struct DangerCase {
  const char* fen;
  const char* moves;  // SAN, White's first move being the one judged
  int positions, allowed, threatened, threatened_allowed;
  double unsafe_share;
  int unavoidable;
};

const DangerCase DANGER_CASES[] = {
    {BACK_RANK, "1. Ra1 Rxa1#", 1, 1, 0, 0, 1.0 / 20, 0},
    {BACK_RANK, "1. Rb7 Ra1+ 2. Rb1", 1, 0, 0, 0, 1.0 / 20, 1},
    {THREAT, "1. Nd4 Ra1#", 1, 1, 1, 1, 3.0 / 11, 0},
    {THREAT, "1. Nc3 Ra1+ 2. Nb1", 1, 0, 1, 0, 3.0 / 11, 1},
    {THREAT, "1. h3 Ra1+ 2. Kh2", 1, 0, 1, 0, 3.0 / 11, 0},
    // No move of White's allows mate: nothing is counted.
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "1. Kd2", 0, 0, 0, 0, 0, 0},
};

TEST(MateDanger, CountsTurnsWhereAMoveAllowsMateAndWhetherItWasPlayed) {
  for (const DangerCase& c : DANGER_CASES) {
    const std::string pgn =
        std::string("[FEN \"") + c.fen + "\"]\n[Result \"*\"]\n\n" + c.moves + " *\n";
    const PgnGame game = OnlyGame(pgn);
    ASSERT_TRUE(game.complete) << pgn << ": " << game.bad_word;
    MateDanger d;
    CountMateDanger(game, WHITE, 0, d);
    EXPECT_EQ(d.positions, c.positions) << pgn;
    EXPECT_EQ(d.allowed, c.allowed) << pgn;
    EXPECT_EQ(d.threatened, c.threatened) << pgn;
    EXPECT_EQ(d.threatened_allowed, c.threatened_allowed) << pgn;
    EXPECT_NEAR(d.unsafe_share, c.unsafe_share, 1e-9) << pgn;
    EXPECT_EQ(d.unavoidable, c.unavoidable) << pgn;
  }
}

TEST(MateDanger, ThreatNeedsTheSideNotInCheckAndSkipLeavesTurnsOut) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, THREAT));
  EXPECT_TRUE(MateThreatened(pos));
  EXPECT_FALSE(HasMateInOne(pos));
  // In check from a1: the threat test does not pass the move.
  ASSERT_TRUE(SetupFromFen(pos, "6k1/5ppp/8/1N6/8/8/6PP/r6K w - - 0 1"));
  EXPECT_FALSE(MateThreatened(pos));

  const PgnGame game = OnlyGame(std::string("[FEN \"") + THREAT + "\"]\n\n1. Nd4 Ra1+ *\n");
  MateDanger d;
  CountMateDanger(game, WHITE, 1, d);
  EXPECT_EQ(d.positions, 0);
}

TEST(GameStatistics, MeansSharesAndDifferencesCarry95PercentMargins) {
  const Estimate mean = EstimateMean({1, 2, 3});
  EXPECT_EQ(mean.n, 3);
  EXPECT_DOUBLE_EQ(mean.mean, 2.0);
  EXPECT_NEAR(mean.margin, 1.96 / std::sqrt(3.0), 1e-12);
  EXPECT_EQ(EstimateMean({5}).margin, 0.0);
  EXPECT_EQ(EstimateMean({}).n, 0);

  // Wilson intervals: 0 of 59 still leaves room above 0; 5 of 10 is symmetric.
  const Share none = EstimateShare(0, 59);
  EXPECT_EQ(none.share, 0.0);
  EXPECT_EQ(none.low, 0.0);
  EXPECT_NEAR(none.high, 0.0611, 1e-4);
  const Share half = EstimateShare(5, 10);
  EXPECT_NEAR(half.low, 0.2366, 1e-4);
  EXPECT_NEAR(half.high, 0.7634, 1e-4);
  EXPECT_EQ(EstimateShare(0, 0).n, 0);

  const Estimate d = Difference(Estimate{10, 5.0, 3.0}, Estimate{10, 1.0, 4.0});
  EXPECT_DOUBLE_EQ(d.mean, 4.0);
  EXPECT_DOUBLE_EQ(d.margin, 5.0);
}

}  // namespace
