// The search's own output lines, all in one place. Every routine prints only
// when SearchReporting is on (search/search.h).
#pragma once

#include "board/types.h"

struct Position;

// "info time %d nodes %u nps %lu " progress line (Verbose).
void ReportNodeRate();

// "info depth %d " and the progress line at the start of an iteration
// (Verbose).
void ReportIterationStart();

// "info string saving %d ms " when an iteration ends the search early
// (Verbose).
void ReportSaving(int ms);

// The closing lines: "Searched by" in normal user mode (with the default
// level and style names while none has been chosen), then bestmove with
// the line's first move and, when it has one, its second as the ponder move.
// An empty line gives "bestmove 0000". The move must be legal in pos, the
// root position (checked in builds with assertions).
void ReportBestMove(const Position& pos, const Move* line);

// A move from the opening book: "info depth 0 score cp %d pv %s" with the
// given score (the static evaluation, as no search ran) and the move, then
// "bestmove" with the move alone.
void ReportBookMove(Move move, int score);
