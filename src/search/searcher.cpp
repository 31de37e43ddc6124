/*
 * Holds each thread's search record and the slots through which other threads reach it, and clears
 * or ages the move-ordering tables. Slot 0 must point to the main thread's record before nodes are
 * totalled; unused helper slots are null and skipped.
 */
#include "search/searcher.h"

thread_local Searcher ThisSearcher;
Searcher* SearcherRecords[MAX_SEARCHERS] = {&ThisSearcher};
std::atomic<int> ActiveSearchers(1);
std::atomic<int> MainIterationDepth(DEPTH_UNIT);

// The address of a thread-local object depends on the calling thread, so this must run on the main
// searcher's.
void RegisterMainSearcher() {
  SearcherRecords[0] = &ThisSearcher;
  ThisSearcher.main = true;
}

void ClearOrderingTables(OrderingTables& t) {
  for (int from = 0; from < 64; from++)
    for (int to = 0; to < 64; to++) t.from_to[from][to] = FROM_TO_START;
  for (int piece = 0; piece < 12; piece++)
    for (int s = 0; s < 64; s++) t.history[piece][s] = 0;
  for (int ply = 0; ply < MAX_PLY - 2; ply++) t.killers[ply][0] = t.killers[ply][1] = 0;
}

void AgeOrderingTables(OrderingTables& t) {
  for (int from = 0; from < 64; from++)
    for (int to = 0; to < 64; to++) t.from_to[from][to] = FROM_TO_START;
  // Integer division: 32768 becomes 2048, and anything below 16 drops to 0.
  for (int piece = 0; piece < 12; piece++)
    for (int s = 0; s < 64; s++) t.history[piece][s] /= 16;
  // Ascending order reads ply + 2 before it is overwritten; the bound keeps that read inside the
  // array.
  for (int ply = 0; ply < MAX_PLY - 2; ply++) {
    t.killers[ply][0] = t.killers[ply + 2][0];
    t.killers[ply][1] = t.killers[ply + 2][1];
  }
}

void ClearAllOrderingTables() {
  for (Searcher* s : SearcherRecords)
    if (s != nullptr) ClearOrderingTables(s->ordering);
}

void ResetSearchers() {
  RegisterMainSearcher();
  for (Searcher* s : SearcherRecords) {
    if (s == nullptr) continue;
    s->nodes.store(0, std::memory_order_relaxed);
    s->root_depth = DEPTH_UNIT;
    s->root_line[0] = 0;
    s->root_score = 0;
    s->multipv = 0;
    s->pv_index = 0;
    s->current_move = s->announced_move = 0;
    s->current_move_number = 0;
    s->last_progress = 0;
    ClearOrderingTables(s->ordering);
  }
  // TotalNodes then sums slot 0 alone.
  ActiveSearchers.store(1, std::memory_order_relaxed);
}
