// Pieces shared by the node procedures of the search (the full-width nodes
// and the quiescence search); nothing outside search/ uses them.
#pragma once

#include "search/report.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "settings/settings.h"

// The accounting every node does on entry: counts it, prints the progress
// line every 500000 nodes when Verbose is on, and polls the input every 4096
// nodes, though never in the first iteration (RootDepth DEPTH_UNIT), which
// must always complete.
inline void CountNodeAndPoll() {
  NodeCount++;
  if (Options.verbose && NodeCount % 500000 == 0) ReportNodeRate();
  if (NodeCount % 4096 == 0 && RootDepth != DEPTH_UNIT) PollInput();
}
