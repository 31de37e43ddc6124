// The search: iterative deepening at the root, the principal-variation search,
// the quiescence search and the move-ordering tables they share.
#pragma once

#include "board/types.h"

struct Position;

// Tunable search parameters; four of them are engine options.
struct SearchParameters {
  int aspiration_window;   // half-width around the previous root score
  int null_move;           // null move enabled
  int null_depth;          // depth units: above it the reduced null search, at it the one-ply test
  int late_moves;          // late-move reductions enabled
  int late_move_depth;     // depth units: at or below it late moves are pruned, above reduced
  int lmr_base;            // LMRbase: searched moves before reductions start
  int lmr_step;            // LMRstep: further moves per extra reduction unit
  int futility;            // futility pruning enabled
  int futility_base;       // FutilityBase: margin in centipawns
  int futility_step;       // FutilityStep: margin per depth unit
  int futility_depth;      // FutilityDepth: in plies
  int bad_capture_margin;  // quiescence skips captures losing more than this
};
extern SearchParameters SearchParams;

void SetDefaultSearchParams();

// Room for a line of moves from the root plus its terminating 0.
enum { PV_SIZE = MAX_PLY + 1 };

// The most lines the MultiPV option shows.
enum { MAX_MULTIPV = 64 };

// Whether the search prints its protocol lines (info, bestmove). Off for
// bench, where only the node count matters.
extern int SearchReporting;

// Readies the state for a new go command: ages the move-ordering tables,
// takes a new table date, zeroes the node count and the stop flag, and
// starts the clock. The go command may then ask the opening book (whose
// verification searches run on this state) before SearchRoot.
void StartSearch();

// Iterative deepening after StartSearch, within the limits in TimeControl
// (search/timecontrol.h): searches the position, restores it, and prints the
// bestmove line. stopped_in_book: a "stop" came during the book's
// verification searches, so only the first iteration runs (it never polls,
// so it still gives a move).
void SearchRoot(Position& pos, bool stopped_in_book);

// StartSearch and SearchRoot without a book: for bench, tests and tools.
void Iterate(Position& pos);

// Full-window root searches of the position at 1, 2, ..., plies plies; the
// score of the last, from the side to move's view. The opening book verifies
// its candidates with it.
int VerificationSearch(Position& pos, int plies);

// Principal-variation node. At ply 0 this is the root: pv is then not
// emptied on entry, so it keeps the previous iteration's line until a move
// beats alpha, and each improvement is reported.
int SearchPv(Position& pos, int ply, int alpha, int beta, int depth, Move last_move, Move* pv);

// Values of Search's is_pv and after_null arguments.
enum { NOT_PV = 0, ON_PV = 1 };
enum { NOT_AFTER_NULL = 0, AFTER_NULL = 1 };

// Any other node; is_pv marks the first move of a PV node, after_null the
// child of a null move. last_move is NO_MOVE after a null move.
int Search(Position& pos, int ply, int alpha, int beta, int depth, int is_pv, int after_null,
           Move last_move, Move* pv);

// Captures and promotions only, standing pat on the static evaluation.
int Quiesce(Position& pos, int ply, int alpha, int beta, Move* pv);

// After this many reversible plies the game is drawn, unless the side to
// move is checkmated.
enum { FIFTY_MOVE_PLIES = 100 };

// The score of a node at the fifty-move limit: mated (ply - SCORE_MATE) when
// the side to move is in check without a legal move, else a draw.
int FiftyMoveScore(Position& pos, int ply, int in_check);

// Material that cannot win (or, with one pawn, a known blockade); scored 0
// without search.
bool IsMaterialDraw(const Position& pos);

// The "info depth" line of a root line: multipv 0 prints none of the
// field (one line searched), else the line's number after the depth.
void PrintSearchInfo(const Position& pos, int depth, int score, const Move* pv, int multipv);
