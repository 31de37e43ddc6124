// Which moves a strength-limited search drops, at the rating thresholds
// where each sparing rule starts.
#include "search/strength.h"

#include <gtest/gtest.h>

#include "board/board_test_util.h"
#include "search/movepicker.h"
#include "settings/settings.h"

namespace {

// Checks, one rule at a time, which moves SkipForStrength drops. ForEachMove plays each legal move
// on sample positions and hands the position after the move to a callback; CountDrops builds on it
// by setting a rating and counting drops among the moves a predicate picks. Threshold tests call
// it twice, at the rating where a rule starts and one point below, expecting zero drops and then
// some. All of them steer the search through the global Options, which nothing here restores, so
// each test sets the rating it needs before it calls.
struct StrengthFixture : testing::Test {
  void Limit(int elo) {
    Options.limit_strength = 1;
    Options.uci_elo = elo;
  }
};

// Calls SkipForStrength for every legal move of many positions.
template <typename F>
void ForEachMove(int positions, F&& f) {
  // The copy in pos is what the moves are played on.
  for (Position pos : RandomPositions(positions, 31)) {
    for (Move m : LegalMoves(pos)) {
      UndoInfo undo;
      MakeMove(pos, m, undo);
      // f sees the position after m, so the moved piece already stands on MoveTo(m). A failed
      // ASSERT or an early return leaves only f, so the move is still taken back.
      f(pos, m);
      UnmakeMove(pos, m, undo);
    }
  }
}

TEST_F(StrengthFixture, FullStrengthOrLimitOffNeverDrops) {
  for (int setting = 0; setting < 3; setting++) {
    // Setting 1 is the limit switched on at 2600, the top rating; settings 0 and 2 are a rating of
    // 900 with the limit off.
    Options.limit_strength = setting != 0;
    Options.uci_elo = setting == 1 ? 2600 : 900;
    if (setting == 2) Options.limit_strength = 0;
    ForEachMove(60, [](const Position& pos, Move m) {
      for (int ply = 0; ply < 8; ply++) ASSERT_FALSE(SkipForStrength(pos, ply, 4, 0, m, 0, false));
    });
  }
}

TEST_F(StrengthFixture, RootMovesAreNeverDropped) {
  Limit(600);
  ForEachMove(60, [](const Position& pos, Move m) {
    ASSERT_FALSE(SkipForStrength(pos, 0, 4, 0, m, 0, false));
    ASSERT_FALSE(SkipForStrength(pos, 0, 4, 0, m, 0, true));
  });
}

// Counts drops of moves that a rule spares at rating `elo`.
template <typename Pred>
int CountDrops(int elo, int ply, bool in_check, Pred&& spared_by_rule) {
  Options.limit_strength = 1;
  Options.uci_elo = elo;
  int drops = 0;
  ForEachMove(150, [&](const Position& pos, Move m) {
    // Stays 0, no previous move, unless the predicate fills it in.
    Move last = 0;
    if (!spared_by_rule(pos, m, &last)) return;
    drops += SkipForStrength(pos, ply, 4, 0, m, last, in_check);
  });
  return drops;
}

TEST_F(StrengthFixture, RecapturesAreSparedFrom1000) {
  // Turns every move into a recapture by inventing a previous move that ended on the same square.
  auto recapture = [](const Position&, Move m, Move* last) {
    *last = MakeMoveWord(0, MoveTo(m), 0);
    return true;
  };
  EXPECT_EQ(CountDrops(1000, 6, false, recapture), 0);
  EXPECT_GT(CountDrops(999, 6, false, recapture), 0);
}

TEST_F(StrengthFixture, WhitePawnCapturesAreSparedFrom1200) {
  // The move is already made, so the pawn is looked up on its target square. A change of file
  // marks a capture, en passant included; a capture that promotes is not counted, as the pawn is
  // gone.
  auto white_pawn_capture = [](const Position& pos, Move m, Move*) {
    return pos.board[MoveTo(m)] == MakePiece(WHITE, PAWN) &&
           FileOf(MoveFrom(m)) != FileOf(MoveTo(m));
  };
  auto black_pawn_capture = [](const Position& pos, Move m, Move*) {
    return pos.board[MoveTo(m)] == MakePiece(BLACK, PAWN) &&
           FileOf(MoveFrom(m)) != FileOf(MoveTo(m));
  };
  EXPECT_EQ(CountDrops(1200, 6, false, white_pawn_capture), 0);
  EXPECT_GT(CountDrops(1199, 6, false, white_pawn_capture), 0);
  // Only the white pawn (piece code 0) is spared by this rule.
  EXPECT_GT(CountDrops(1250, 6, false, black_pawn_capture), 0);
}

// Short captures (four squares or fewer, by the picker's capture labels):
// all spared from 1300; below, from 1000, a share rising with the rating, so
// that one point of the setting never changes the search much.
TEST_F(StrengthFixture, ShortCapturesAreSparedMoreFrom1000To1300) {
  int total = 0;
  int drops[5] = {};
  const int ratings[5] = {999, 1000, 1150, 1299, 1300};
  ForEachMove(150, [&](const Position& pos, Move m) {
    const int from = MoveFrom(m), to = MoveTo(m);
    const int df = FileOf(from) - FileOf(to), dr = RankOf(from) - RankOf(to);
    // Distance is files plus ranks: a knight's move is 1 + 2 = 3 and counts, three squares
    // diagonally is 3 + 3 = 6 and does not.
    if (pos.board[to] == NO_PIECE || (df < 0 ? -df : df) + (dr < 0 ? -dr : dr) > 4) return;
    total++;
    for (int i = 0; i < 5; i++) {
      // Each move is tried at all five ratings, so the drop counts share one total and can be
      // compared.
      Limit(ratings[i]);
      drops[i] += SkipForStrength(pos, 6, 4, SOURCE_GOOD_CAPTURE, m, 0, false);
    }
  });
  ASSERT_GT(total, 300);
  EXPECT_EQ(drops[4], 0);
  // Shares are compared in whole numbers: with a total of 1000, fewer than 20 drops pass.
  EXPECT_LT(drops[3] * 100, total * 2);
  EXPECT_GT(drops[2] * 100, total * 35);  // about half at 1150
  EXPECT_LT(drops[2] * 100, total * 65);
  EXPECT_GT(drops[1] * 100, total * 90);
  EXPECT_GE(drops[0], drops[1]);
}

TEST_F(StrengthFixture, MovesInCheckAreSparedFrom1500) {
  // in_check is passed as true for every move, whether or not the position has a check.
  auto any = [](const Position&, Move, Move*) { return true; };
  EXPECT_EQ(CountDrops(1500, 6, true, any), 0);
  EXPECT_GT(CountDrops(1499, 6, true, any), 0);
}

TEST_F(StrengthFixture, EarlyPliesAreSparedByRating) {
  auto any = [](const Position&, Move, Move*) { return true; };
  EXPECT_EQ(CountDrops(1600, 2, false, any), 0);
  EXPECT_GT(CountDrops(1600, 3, false, any), 0);
  EXPECT_EQ(CountDrops(1900, 3, false, any), 0);
  EXPECT_GT(CountDrops(1900, 4, false, any), 0);
  // Starts at 1 because root moves have their own test.
  for (int ply = 1; ply <= 4; ply++) EXPECT_EQ(CountDrops(2300, ply, false, any), 0) << ply;
  EXPECT_GT(CountDrops(2300, 5, false, any), 0);
}

TEST_F(StrengthFixture, DropRateFallsWithRatingAndIsDeterministic) {
  int total = 0, drops2000 = 0, drops2500 = 0;
  ForEachMove(150, [&](const Position& pos, Move m) {
    total++;
    Limit(2000);
    bool a = SkipForStrength(pos, 8, 4, 0, m, 0, false);
    // Asking again with the same arguments must give the same answer.
    ASSERT_EQ(a, SkipForStrength(pos, 8, 4, 0, m, 0, false));
    drops2000 += a;
    Limit(2500);
    drops2500 += SkipForStrength(pos, 8, 4, 0, m, 0, false);
  });
  // About (2600 - E - depth) / E: 30 in 100 at 2000, 4 in 100 at 2500.
  EXPECT_GT(drops2000 * 100, total * 22);
  // With a depth of 4 the formula gives 596 / 2000 = 0.298 and 96 / 2500 = 0.038; the bands leave
  // room for sampling spread.
  EXPECT_LT(drops2000 * 100, total * 38);
  EXPECT_GT(drops2500 * 100, total * 1);
  EXPECT_LT(drops2500 * 100, total * 8);
}

TEST_F(StrengthFixture, OutOfRangeRatingsAreSafe) {
  // Only completion matters here, so the answers are ignored.
  for (int elo : {0, -5, 100, 99999}) {
    Limit(elo);
    ForEachMove(20,
                [](const Position& pos, Move m) { SkipForStrength(pos, 6, 4, 2, m, 0, false); });
  }
  Limit(0);
  EXPECT_EQ(EffectiveElo(), 600);
  Limit(5000);
  EXPECT_EQ(EffectiveElo(), 2600);
  // limit_strength is still 1, but a rating capped at 2600 counts as full strength.
  EXPECT_FALSE(StrengthLimited());
}

}  // namespace
