// Building a node's line inside the search.
#pragma once

#include "board/types.h"
#include "search/search.h"

// The line of a node: its move followed by the child's line, cut to fit.
inline void SetLine(Move* pv, Move move, const Move* child) {
  pv[0] = move;
  int i = 0;
  while (i < PV_SIZE - 2 && child[i] != 0) {
    pv[i + 1] = child[i];
    i++;
  }
  pv[i + 1] = 0;
}

// A copy of a whole line, cut to fit.
inline void CopyLine(Move* to, const Move* from) {
  int i = 0;
  while (i < PV_SIZE - 1 && from[i] != 0) {
    to[i] = from[i];
    i++;
  }
  to[i] = 0;
}
