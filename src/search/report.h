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

// Progress of a long search, for interfaces that show what the engine is
// doing between two depth lines: from the first second on, at most once a
// second (called from the main searcher's poll), "info depth D currmove M
// currmovenumber N" when the root move searched has changed since the last
// one announced, then "info nodes N nps R time T hashfull H" (H the
// permille of a sample of table entries written by this search).
enum { PROGRESS_INTERVAL_MS = 1000 };
void ReportProgress();

// For a go in a position without a legal move, before its "bestmove 0000":
// "info depth 0 score mate 0" when checkmated, "info depth 0 score cp 0"
// when stalemated.
void ReportNoLegalMove(bool in_check);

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
void ReportBookMove(const Position& pos, Move move, int score);
