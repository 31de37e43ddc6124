// The bench searches and the perft count, for the command line ("tarvik
// bench", "tarvik perft") and the prompt ("bench", "perft", "go perft").
#pragma once

#include <cstdint>

struct Position;

enum { DEFAULT_BENCH_DEPTH = 9, MAX_PERFT_DEPTH = 20 };

// One bench search: the position searched to the depth from an empty table
// and fresh ordering tables, with the limits reset; adds the time of the
// search alone to *microseconds and returns its node count. Prints what the
// search settings (SearchReporting) say.
uint64_t SearchFromCleared(Position& pos, int depth, long long* microseconds);

// Searches every bench position to the depth from cleared tables, on one
// thread with a 16 MB table and the start-up values, weights and search
// settings (one line, no strength limit, no learning), with no book, no
// clock, no input and no search output, and prints the time of the
// searches, the node total (the signature of the search) and the rate. The
// session's options, values, weights, parameters, output settings, thread
// count and table size are as before afterwards (the table's entries and
// the ordering tables are cleared).
void RunBench(int depth);

// The leaf count of the position's tree to the depth (1 or more), a line per
// legal root move and then "Nodes searched: N"; the time and rate go to
// standard error.
void PrintPerft(Position& pos, int depth);
