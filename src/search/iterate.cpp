// Iterative deepening at the root: one go command from the prepared limits
// to the bestmove line.
#include <climits>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "search/learning.h"
#include "search/movepicker.h"
#include "search/report.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "search/searcher.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

int AspirationSearch(Position& pos, int previous) {
  Searcher& me = ThisSearcher;
  const int w = SearchParams.aspiration_window;
  int alpha = previous - w, beta = previous + w;
  int score = SearchPv(pos, 0, alpha, beta, me.root_depth, 0, me.root_line);
  if (SearchAborted()) return score;
  if (score >= beta || score <= alpha) {
    if (score < previous && me.main) TimeControl.fail_low = 1;
    if (score >= beta)
      beta = previous + 3 * w;
    else
      alpha = previous - 3 * w;
    score = SearchPv(pos, 0, alpha, beta, me.root_depth, 0, me.root_line);
    if (SearchAborted()) return score;
    if (score >= beta || score <= alpha)
      score = SearchPv(pos, 0, -SCORE_INFINITE, SCORE_INFINITE, me.root_depth, 0, me.root_line);
  }
  return score;
}

void StartSearch() {
  TimeLimits& tc = TimeControl;

  // 1. - 3. Age the move-ordering tables.
  AgeOrderingTables(ThisSearcher.ordering);

  // 4. A new table date, the node counter and the clock.
  TransDate = (TransDate + 1) & 255;
  ThisSearcher.nodes.store(0, std::memory_order_relaxed);
  ActiveSearchers.store(1);  // until the helpers start, with their counts zeroed
  AbortSearch = 0;
  tc.start_time = ClockMs();
}

void SearchRoot(Position& pos, bool stopped_in_book) {
  TimeLimits& tc = TimeControl;

  // 6. - 7. Count the root moves: with fewer than two, one ply is enough.
  ThisSearcher.root_line[0] = 0;
  ThisSearcher.root_score = 0;
  Move first_moves[3];
  const int legal = PickLegalMoves(pos, first_moves, 3, IsAllowedRootMove);
  long long depth_cap = (long long)tc.depth * DEPTH_UNIT;
  if (legal < 2) depth_cap = 4 * DEPTH_UNIT;

  // 8. In 64 bits: a move time or clock near the int limit would overflow
  // the product, and the quotient always fits again. A clock with no time
  // left gives 0, so that the search still ends after its first iteration
  // when nothing else can end it (Analyse on).
  tc.iteration_limit = tc.normal_limit >= 0 ? (int)(3LL * tc.normal_limit / 4) : 999999000;

  // 9. The evaluation's own and opponent percentages, and an empty
  // evaluation cache for them.
  AssignSidePercentages(pos.side_to_move);
  StartEvalCache();

  // 10. A depth below one ply still gets the first iteration, so that every
  // go with a legal move answers with one.
  tc.fail_low = 0;
  ThisSearcher.root_depth = DEPTH_UNIT;
  if (depth_cap < DEPTH_UNIT || stopped_in_book) depth_cap = DEPTH_UNIT;

  // 10a. Helper searchers (Threads above 1) search the same root beside
  // this one, unless the strength is limited: the levels are calibrated on
  // one thread.
  // (The cap is held in the int range first, as the loop below holds its
  // depth: an absurd go depth must not wrap round to a negative cap.)
  if (!StrengthLimited() && legal > 0)
    StartHelpers(pos, (int)(depth_cap < INT_MAX - DEPTH_UNIT ? depth_cap : INT_MAX - DEPTH_UNIT));

  int previous = 0;
  // (The second test only keeps an absurd depth request from running the
  // iteration counter past the int range.)
  while (legal > 0 && ThisSearcher.root_depth <= depth_cap &&
         ThisSearcher.root_depth <= INT_MAX - DEPTH_UNIT) {
    // 11. Announce the iteration.
    if (Options.verbose) ReportIterationStart();

    // 12. - 13. Aspiration window around the last score.
    const int score = AspirationSearch(pos, previous);
    if (SearchAborted()) break;

    // 14. Position learning keeps the root score of middlegame positions.
    // It stays on at full strength even with the limit switched on (UCI_Elo
    // 2600, the top level), where nothing is weakened.
    if (Options.position_learning && !StrengthLimited() && pos.material[WHITE] > 2000 &&
        pos.material[BLACK] > 2000)
      LearnRecord(pos, ThisSearcher.root_depth, score);
    previous = score;
    ThisSearcher.root_score = score;

    // 15. Not enough time left for another iteration, or the node budget
    // spent.
    const int elapsed = (int)(ClockMs() - tc.start_time);
    if (elapsed >= tc.iteration_limit && !Pondering) {
      if (Options.verbose) ReportSaving(tc.normal_limit - elapsed);
      break;
    }
    if (NodeBudgetSpent()) break;

    // 16. One ply deeper.
    ThisSearcher.root_depth += DEPTH_UNIT;
  }

  // A ponder search that finished on its own waits for the interface, an
  // infinite one for "stop" (the helpers search on meanwhile). Then the
  // helpers stop, before the bestmove.
  if (Pondering && !SearchAborted()) WaitWhilePondering();
  if (tc.infinite && !SearchAborted()) WaitForStop();
  StopHelpers();

  // 17. The bestmove line.
  StopEvalCache();
  ReportBestMove(pos, ThisSearcher.root_line);
}

void Iterate(Position& pos) {
  StartSearch();
  SearchRoot(pos, false);
}

int VerificationSearch(Position& pos, int plies) {
  Move line[PV_SIZE];
  line[0] = 0;
  int score = 0;
  for (int ply = 1; ply <= plies; ply++) {
    ThisSearcher.root_depth = ply * DEPTH_UNIT;
    score = SearchPv(pos, 0, -SCORE_INFINITE, SCORE_INFINITE, ThisSearcher.root_depth, 0, line);
    if (SearchAborted()) break;
  }
  return score;
}
