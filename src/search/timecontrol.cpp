#include "search/timecontrol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/input.h"
#include "io/text.h"
#include "search/searcher.h"
#include "settings/settings.h"

TimeLimits TimeControl;
std::atomic<int> AbortSearch(0);
int Pondering = 0;
int SearchReadsInput = 1;

namespace {

// Lines read during a search are short commands; a longer line arrives in
// pieces, each compared as a line of its own.
enum { POLL_LINE_SIZE = 80 };

inline long long Max(long long a, long long b) {
  return a > b ? a : b;
}
inline long long Min(long long a, long long b) {
  return a < b ? a : b;
}

}  // namespace

void ResetTimeControl() {
  TimeLimits& tc = TimeControl;
  tc.wtime = tc.btime = -1;
  tc.wtime_given = tc.btime_given = 0;
  tc.winc = tc.binc = 0;
  tc.movestogo = 40;
  tc.movetime = 0;
  tc.nodes = 0;
  tc.nodes_given = 0;
  tc.infinite = 0;
  tc.search_move_count = 0;
  tc.depth = 64;
  tc.own_time = -1;
  tc.own_increment = 0;
  tc.normal_limit = -1;
  tc.extended_limit = -1;
  tc.iteration_limit = 999999000;
  tc.fail_low = 0;
  tc.first_root_move = 0;
  Pondering = 0;
}

void ComputeTimeBudget(int side_to_move) {
  TimeLimits& tc = TimeControl;
  tc.own_time = side_to_move == 0 ? tc.wtime : tc.btime;
  tc.own_increment = side_to_move == 0 ? tc.winc : tc.binc;
  const int given = side_to_move == 0 ? tc.wtime_given : tc.btime_given;
  if (given && tc.own_time < 0) tc.own_time = 0;
  if (tc.own_time > 0 && Options.move_overhead > 0)
    tc.own_time = (int)Max((long long)tc.own_time - Options.move_overhead, 0);
  if (tc.infinite) {
    tc.normal_limit = tc.extended_limit = -1;
    return;
  }
  if (tc.movetime != 0) {
    tc.normal_limit = tc.extended_limit = tc.movetime;
    return;
  }
  tc.normal_limit = tc.extended_limit = -1;
  if (tc.own_time < 0) return;

  // 64-bit arithmetic so that no clock value can overflow; every result fits
  // back into an int because it is at most the clock time.
  long long t = tc.own_time, inc = tc.own_increment;
  // Moves to go of 0 or below would divide by zero: such a value says
  // nothing usable, so the default of 40 applies.
  long long m = tc.movestogo > 0 ? tc.movestogo : 40;
  long long n0, e0;
  if (m == 1) {
    // Keep a reserve so that the last move before the time control does not
    // lose on time: a second, or a tenth of a short clock.
    t -= t > 10009 ? 1000 : t / 10;
    n0 = t;
    e0 = t * 3 / 2;
  } else {
    n0 = (t + inc * (m - 1)) / m;
    e0 = n0 * 3 / 2;
    if (n0 > t) n0 = t;
  }
  long long normal = Max(n0 - 10, 0);
  tc.normal_limit = (int)normal;
  tc.extended_limit = (int)Max(Min(t, e0) - 15, normal);
}

unsigned long NodeRate(int elapsed_ms) {
  if (elapsed_ms <= 0) return 0;
  uint64_t nodes = TotalNodes();
  // Past 10^8 nodes the rate is computed in tenths of seconds; the count times
  // 1000 would still fit in 64 bits, but this is the rate's defined rounding.
  if (nodes > 100000000 && elapsed_ms >= 100)
    return (unsigned long)(nodes * 10 / (elapsed_ms / 100));
  return (unsigned long)(nodes * 1000 / (uint64_t)elapsed_ms);
}

bool NodeBudgetSpent() {
  return TimeControl.nodes_given && (long long)TotalNodes() >= (long long)TimeControl.nodes;
}

void PollInput() {
  if (SearchReadsInput && InputPending()) {
    char text[POLL_LINE_SIZE];
    if (!ReadInputLine(text, POLL_LINE_SIZE)) std::exit(0);
    // The line is one command word; blanks around it are allowed, as in the
    // command loop.
    char line[POLL_LINE_SIZE], rest[POLL_LINE_SIZE];
    NextWord(NextWord(text, line, POLL_LINE_SIZE), rest, POLL_LINE_SIZE);
    if (rest[0] != 0) line[0] = 0;
    if (std::strcmp(line, "stop") == 0) {
      AbortSearch = 1;
    } else if (std::strcmp(line, "ponderhit") == 0) {
      Pondering = 0;
    } else if (std::strcmp(line, "isready") == 0) {
      // The interface may ask at any time whether the engine is alive; the
      // search goes on.
      std::printf("readyok\n");
    } else if (std::strcmp(line, "quit") == 0) {
      std::exit(0);
    }
  }

  if (NodeBudgetSpent()) AbortSearch = 1;

  const TimeLimits& tc = TimeControl;
  if (Pondering || tc.normal_limit < 0 || Options.analyse) return;
  int limit = (tc.fail_low || tc.first_root_move) ? tc.extended_limit : tc.normal_limit;
  if (ClockMs() - tc.start_time >= limit) AbortSearch = 1;
}

namespace {

// Answers input until the condition no longer holds, waiting up to a few
// milliseconds for input between polls. Nothing here reads the clock: a held
// search has nothing left to time.
void HoldWhile(bool (*waiting)()) {
  if (!SearchReadsInput) return;
  while (waiting()) {
    if (InputPending())
      PollInput();
    else
      WaitForChannel(5);
  }
}

bool PonderingUnstopped() {
  return Pondering && !SearchAborted();
}

bool Unstopped() {
  return !SearchAborted();
}

}  // namespace

void WaitWhilePondering() {
  HoldWhile(PonderingUnstopped);
}

void WaitForStop() {
  HoldWhile(Unstopped);
}
