// The time budget drawn from the go limits, and the node rate.
#include "search/timecontrol.h"

#include <gtest/gtest.h>

#include <utility>

#include "board/position.h"
#include "search/search.h"
#include "search/searcher.h"
#include "settings/settings.h"

namespace {

TEST(TimeBudget, LimitsFromTheClockOfTheSideToMove) {
  struct Case {
    int side, wtime, btime, winc, binc, movestogo, movetime;
    int normal, extended;
  };
  const Case cases[] = {
      // One minute each, no increment, default 40 moves: 1500 ms a move.
      {WHITE, 60000, 60000, 0, 0, 40, 0, 1490, 2235},
      {BLACK, 1000, 60000, 0, 0, 40, 0, 1490, 2235},
      // Last move before the control: a second in reserve; the extended limit
      // is raised to the normal one.
      {WHITE, 5000, 5000, 0, 0, 1, 0, 4490, 4490},
      {WHITE, 20000, 0, 0, 0, 1, 0, 18990, 18990},
      {WHITE, 9000, 0, 0, 0, 1, 0, 8090, 8090},  // a tenth in reserve
      // Increments count for every move but this one.
      {WHITE, 10000, 10000, 1000, 0, 40, 0, 1215, 1822},
      // Never more than the clock holds.
      {WHITE, 1000, 1000, 5000, 5000, 40, 0, 990, 990},
      {WHITE, 0, 0, 0, 0, 40, 0, 0, 0},
      // A fixed move time wins over the clock.
      {WHITE, 60000, 60000, 0, 0, 40, 1000, 1000, 1000},
      // No clock: no time stop.
      {WHITE, -1, -1, 0, 0, 40, 0, -1, -1},
      {BLACK, 60000, -1, 0, 0, 40, 0, -1, -1},
      // Moves to go of 0 or less mean nothing: the default 40 applies.
      {WHITE, 60000, 60000, 0, 0, 0, 0, 1490, 2235},
      {WHITE, 60000, 60000, 0, 0, -3, 0, 1490, 2235},
  };
  for (const Case& c : cases) {
    ResetTimeControl();
    TimeControl.wtime = c.wtime;
    TimeControl.btime = c.btime;
    TimeControl.winc = c.winc;
    TimeControl.binc = c.binc;
    TimeControl.movestogo = c.movestogo;
    TimeControl.movetime = c.movetime;
    ComputeTimeBudget(c.side);
    EXPECT_EQ(TimeControl.normal_limit, c.normal) << c.wtime << " " << c.movestogo;
    EXPECT_EQ(TimeControl.extended_limit, c.extended) << c.wtime << " " << c.movestogo;
  }
}

TEST(TimeBudget, HugeClockValuesDoNotOverflow) {
  ResetTimeControl();
  TimeControl.wtime = 2147483647;
  TimeControl.winc = 2147483647;
  ComputeTimeBudget(WHITE);
  EXPECT_EQ(TimeControl.normal_limit, 2147483647 - 10);
  EXPECT_GE(TimeControl.extended_limit, TimeControl.normal_limit);
}

// Move Overhead is taken off the clock before the rules: the limits are
// those of the shorter clock, an overhead above the clock leaves no time, and
// a fixed move time or an infinite search are not clocks.
TEST(TimeBudget, MoveOverheadComesOffTheClock) {
  struct Case {
    int overhead, wtime, movetime, infinite;
    int same_as_wtime;  // -1: the limits of the movetime or infinite search
  };
  const Case cases[] = {
      {0, 60000, 0, 0, 60000},   {100, 60000, 0, 0, 59900}, {5000, 60000, 0, 0, 55000},
      {100, 50, 0, 0, 0},        {5000, 5000, 0, 0, 0},     {100, 0, 0, 0, 0},
      {300, 60000, 1000, 0, -1}, {300, 60000, 0, 1, -1},
  };
  for (const Case& c : cases) {
    auto limits = [&](int overhead, int wtime) {
      Options.move_overhead = overhead;
      ResetTimeControl();
      TimeControl.wtime = TimeControl.btime = wtime;
      TimeControl.wtime_given = TimeControl.btime_given = 1;
      TimeControl.winc = TimeControl.binc = 100;
      TimeControl.movetime = c.movetime;
      TimeControl.infinite = c.infinite;
      ComputeTimeBudget(WHITE);
      return std::make_pair(TimeControl.normal_limit, TimeControl.extended_limit);
    };
    const auto with = limits(c.overhead, c.wtime);
    const auto expected = limits(0, c.same_as_wtime < 0 ? c.wtime : c.same_as_wtime);
    EXPECT_EQ(with, expected) << c.overhead << " " << c.wtime;
  }
  Options.move_overhead = 0;
}

// The search stops starting iterations after three quarters of the normal
// limit: 1117 ms of 1490.
TEST(TimeBudget, IterationLimitIsThreeQuartersOfTheNormalLimit) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  SearchReporting = 0;
  SearchReadsInput = 0;
  ResetTimeControl();
  TimeControl.wtime = TimeControl.btime = 60000;
  TimeControl.depth = 1;
  ComputeTimeBudget(WHITE);
  Iterate(pos);
  EXPECT_EQ(TimeControl.iteration_limit, 1117);

  ResetTimeControl();
  TimeControl.depth = 1;
  ComputeTimeBudget(WHITE);
  Iterate(pos);
  EXPECT_EQ(TimeControl.iteration_limit, 999999000);

  // Three times a move time past a third of the int range overflowed.
  const struct {
    int movetime, iteration_limit;
  } huge[] = {{2147483647, 1610612735}, {715827883, 536870912}, {1000, 750}};
  for (const auto& c : huge) {
    ResetTimeControl();
    TimeControl.depth = 1;
    TimeControl.movetime = c.movetime;
    ComputeTimeBudget(WHITE);
    Iterate(pos);
    EXPECT_EQ(TimeControl.iteration_limit, c.iteration_limit) << c.movetime;
  }
}

TEST(TimeBudget, NodeRate) {
  const struct {
    uint32_t nodes;
    int ms;
    unsigned long rate;
  } cases[] = {
      {5000, 100, 50000},
      {5000, 0, 0},
      {200000000, 1000, 200000000},
      {200000000, 1050, 200000000},  // tenths of seconds past 10^8 nodes
      {4000000000u, 2000, 2000000000},
  };
  for (const auto& c : cases) {
    MainSearcher().nodes = c.nodes;
    EXPECT_EQ(NodeRate(c.ms), c.rate) << c.nodes << " " << c.ms;
  }
  MainSearcher().nodes = 0;
}

}  // namespace
