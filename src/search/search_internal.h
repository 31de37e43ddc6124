// Pieces shared by the node procedures of the search (the full-width nodes
// and the quiescence search); nothing outside search/ uses them.
#pragma once

#include "search/report.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "settings/settings.h"

// The accounting every node does on entry: counts it in the searcher's own
// counter; in the main searcher, prints the progress line every 500000 nodes
// when Verbose is on, and polls the input every 4096 nodes, though never in
// the first iteration (root_depth DEPTH_UNIT), which must always complete.
inline void CountNodeAndPoll() {
  Searcher& me = ThisSearcher;
  const uint64_t n = me.nodes.load(std::memory_order_relaxed) + 1;
  me.nodes.store(n, std::memory_order_relaxed);
  if (Options.verbose && n % 500000 == 0 && me.main) ReportNodeRate();
  if (n % 4096 == 0 && me.root_depth != DEPTH_UNIT && me.main) PollInput();
}
