// The go command's limits, the time budget drawn from them, and the input
// and clock poll that interrupts a running search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "io/clock.h"  // ClockMs, the clock of start_time and the limits

struct TimeLimits {
  int wtime, btime;              // ms on the clocks, -1 when not given
  int wtime_given, btime_given;  // the go command named the clock (a negative value is then 0)
  int winc, binc;                // ms
  int movestogo;
  int movetime;  // ms, 0 when not given
  int nodes;     // node budget, when nodes_given
  int nodes_given;
  int infinite;                  // "go infinite": no book, no clock, bestmove only after "stop"
  Move search_moves[MAX_MOVES];  // "searchmoves": the root moves allowed
  int search_move_count;         // 0: every root move
  int depth;                     // plies
  int own_time, own_increment;
  int normal_limit;      // ms, -1: no clock stop
  int extended_limit;    // ms, used while the first root move is searched or after a fail low
  int iteration_limit;   // ms: no new iteration starts once this has passed
  long long start_time;  // clock at go, ms
  int fail_low;
  int first_root_move;
};

extern TimeLimits TimeControl;

// The largest Move Overhead (ms) the option offers.
enum { MAX_MOVE_OVERHEAD = 5000 };
// Raised by "stop", the clock or the node budget (and at the end of a
// search, for the helpers); read by every searcher thread.
extern std::atomic<int> AbortSearch;

// Whether the flag is up. A relaxed read: the search asks in every node, and
// a searcher that sees the flag a little late only searches a little longer.
inline bool SearchAborted() {
  return AbortSearch.load(std::memory_order_relaxed) != 0;
}
extern int Pondering;

// Whether PollInput reads standard input. Off for searches that must not
// take lines meant for the command loop (bench).
extern int SearchReadsInput;

// Whether the go command's searchmoves list, if it has one, allows the move
// at the root.
inline bool IsAllowedRootMove(Move move) {
  const TimeLimits& tc = TimeControl;
  if (tc.search_move_count == 0) return true;
  for (int i = 0; i < tc.search_move_count; i++)
    if (tc.search_moves[i] == move) return true;
  return false;
}

// The go defaults: no clock, no increment, 40 moves to go, depth 64 plies,
// no node budget, not infinite. Also clears Pondering.
void ResetTimeControl();

// Turns the side to move's clock into the normal and extended limits. A
// clock the go command gave with a negative value (the flag has fallen) is
// read as no time left. Move Overhead is taken off the clock first (down to
// no time left), for the lag between the interface's clock and the engine.
// "infinite" has no clock stop.
void ComputeTimeBudget(int side_to_move);

// Node rate for the progress lines, from the node total of every searcher
// and the time since start.
unsigned long NodeRate(int elapsed_ms);

// True once the node budget of the go command is used up.
bool NodeBudgetSpent();

// Every 4096 nodes: reads a waiting input line ("stop" aborts the search,
// "ponderhit" ends pondering, "isready" is answered, "quit" or end of input
// ends the program, anything else is dropped), then checks the node budget
// and the clock.
void PollInput();

// Holds a ponder search that has finished before "ponderhit" or "stop", and
// an infinite one before "stop": the protocol allows no bestmove until then.
// Keeps answering input meanwhile, waiting for it a few milliseconds at a time.
void WaitWhilePondering();
void WaitForStop();
