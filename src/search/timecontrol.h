// The go command's limits, the time budget drawn from them, and the input
// and clock poll that interrupts a running search.
#pragma once

#include <cstdint>

struct TimeLimits {
  int wtime, btime;  // ms on the clocks, -1 when not given
  int winc, binc;    // ms
  int movestogo;
  int movetime;  // ms, 0 when not given
  int nodes;     // read and announced, never enforced
  int depth;     // plies
  int own_time, own_increment;
  int normal_limit;      // ms, -1: no clock stop
  int extended_limit;    // ms, used while the first root move is searched or after a fail low
  int iteration_limit;   // ms: no new iteration starts once this has passed
  long long start_time;  // clock at go, ms
  int fail_low;
  int first_root_move;
};

extern TimeLimits TimeControl;
extern uint32_t NodeCount;
extern int AbortSearch;
extern int Pondering;

// Whether PollInput reads standard input. Off for searches that must not
// take lines meant for the command loop (bench).
extern int SearchReadsInput;

// Wall clock in milliseconds.
long long ClockMs();

// The go defaults: no clock, no increment, 40 moves to go, depth 64 plies.
// Also clears Pondering.
void ResetTimeControl();

// Turns the side to move's clock into the normal and extended limits.
void ComputeTimeBudget(int side_to_move);

// Node rate for the progress lines, from NodeCount and the time since start.
unsigned long NodeRate(int elapsed_ms);

// Every 4096 nodes: reads a waiting input line ("stop" aborts the search,
// "ponderhit" ends pondering, "isready" is answered, "quit" or end of input
// ends the program, anything else is dropped), then checks the clock.
void PollInput();

// Holds a ponder search that has finished before "ponderhit" or "stop": the
// protocol allows no bestmove until then. Keeps answering input meanwhile,
// sleeping a few milliseconds between polls.
void WaitWhilePondering();
