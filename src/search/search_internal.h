// Pieces shared by the node procedures of the search (the full-width nodes
// and the quiescence search); nothing outside search/ uses them.
#pragma once

#include "search/report.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "settings/settings.h"

// One root iteration of the running searcher at its root_depth: an
// aspiration window around the previous score, widened once on the failing
// side, then opened fully. The main searcher notes a fail low of its first
// line for the clock. The line goes to line, which holds the last
// iteration's on entry.
int AspirationSearch(Position& pos, int previous, Move* line);

// The accounting every node does on entry: counts it in the searcher's own
// counter; in the main searcher, prints the Verbose progress line every
// 500000 nodes when Verbose is on, and every 4096 nodes polls the input and
// reports progress, though never in the first iteration (root_depth
// DEPTH_UNIT), which must always complete.
inline void CountNodeAndPoll() {
  Searcher& me = ThisSearcher;
  const uint64_t n = me.nodes.load(std::memory_order_relaxed) + 1;
  me.nodes.store(n, std::memory_order_relaxed);
  if (Options.verbose && n % 500000 == 0 && me.main) ReportNodeRate();
  if (n % 4096 == 0 && me.root_depth != DEPTH_UNIT && me.main) {
    PollInput();
    if (!SearchAborted()) ReportProgress();
  }
}
