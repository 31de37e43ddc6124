// The searchers: the state one search thread writes as it searches, one
// record per thread. The main searcher (the thread of the command loop)
// reads input, keeps the clock, reports and gives the bestmove;
// the helpers of a multi-threaded search (search/threads.h) search the same
// root beside it with their own records. What every searcher shares lives
// with its own module: the transposition table (search/tt.h), the limits and
// the stop flag (search/timecontrol.h), the options, the books and the
// learning table. The evaluation's scratch state and caches are the
// evaluation's own, kept per thread (eval/evaluate.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "search/search.h"

// Move-ordering tables: two killer moves per ply; the quiet-move history by
// moving piece code and destination square, raised on quiet cut-offs (the
// picker halves the whole table when an entry it reads has grown past
// 32768); and a per from/to-square counter that falls for every move tried
// and rises on cut-offs, where only moves whose counter has fallen to 49 or
// less are pruned late or reduced.
struct OrderingTables {
  Move killers[MAX_PLY][2];
  int history[12][64];
  int from_to[64][64];
};

// Every from_to entry at the start of each search.
enum { FROM_TO_START = 100 };

// The tables as after start-up ("ucinewgame").
void ClearOrderingTables(OrderingTables& t);

// For a new search: fresh from/to counters, a sixteenth of the history, and
// the killers of two plies deeper (the game has moved on by two plies since
// the last search).
void AgeOrderingTables(OrderingTables& t);

struct Searcher {
  // Nodes of the running search. Written only by its own thread; the main
  // searcher reads the others' for the totals.
  std::atomic<uint64_t> nodes;
  // Depth of the running iteration in depth units (4, 8, 12, ...). The main
  // searcher does not poll input while it is 4, so that the first iteration
  // always completes.
  int root_depth;
  // The best line of the last search (first move best, second the expected
  // reply; empty when there was no legal move) and its root score.
  Move root_line[PV_SIZE];
  int root_score;
  OrderingTables ordering;
  bool main;  // the main searcher's record

  // Several lines (MultiPV): how many numbered lines this search shows (0:
  // the single line, with no multipv field), the line being searched (0 the
  // first), and the root
  // moves of the lines already found in this iteration, which the root then
  // skips. Only the main searcher searches more than one line.
  int multipv;
  int pv_index;
  Move root_excluded[MAX_MULTIPV];

  // What the progress lines of a long search show: the root move being
  // searched and its number in this iteration's order, the move last
  // announced, and the clock (ms) of the last progress report.
  Move current_move;
  int current_move_number;
  const Position* root;  // the search's root, by which its moves are written

  // The deepest iteration this searcher finished in the running search: its
  // depth in depth units (0 for none), its score and its line. A helper's,
  // when deeper than the main searcher's, gives the bestmove.
  int finished_depth;
  int finished_score;
  Move finished_line[PV_SIZE];
  Move announced_move;
  long long last_progress;
};

// Whether the root skips the move because an earlier line of this iteration
// begins with it.
inline bool IsExcludedRootMove(const Searcher& s, Move move) {
  for (int i = 0; i < s.pv_index; i++)
    if (s.root_excluded[i] == move) return true;
  return false;
}

// The running thread's own record. A thread-local object rather than a
// pointer: the search reaches its tables in every node, and this way each
// access is one thread-relative address, with no pointer to load first.
extern thread_local Searcher ThisSearcher;

// The records of the searchers that exist: [0] the main searcher's, then
// each helper's (registered by the helper's thread when it starts).
enum { MAX_SEARCHERS = 256 };
extern Searcher* SearcherRecords[MAX_SEARCHERS];

// The main searcher's record, wherever it is asked from.
inline Searcher& MainSearcher() {
  return *SearcherRecords[0];
}

// Whether the running thread is the main searcher's.
inline bool IsMainSearcher() {
  return ThisSearcher.main;
}

// Searchers taking part in the running search (1 when it has no helpers).
extern std::atomic<int> ActiveSearchers;

// The depth (depth units) of the main searcher's running iteration, which
// the helpers read to keep up with it.
extern std::atomic<int> MainIterationDepth;

// Nodes of the running search over every searcher taking part.
inline uint64_t TotalNodes() {
  uint64_t total = 0;
  const int n = ActiveSearchers.load(std::memory_order_relaxed);
  for (int i = 0; i < n; i++) total += SearcherRecords[i]->nodes.load(std::memory_order_relaxed);
  return total;
}

// Makes the running thread the main searcher (at start-up, in the command
// loop's thread).
void RegisterMainSearcher();

// Every searcher's tables as after start-up (InitEngine, "ucinewgame").
void ClearAllOrderingTables();

// Every registered record as after start-up: no nodes, the first depth, an
// empty line, cleared ordering tables.
void ResetSearchers();
