// Iterative deepening at the root: one go command from the prepared limits
// to the bestmove line.
#include <climits>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "search/learning.h"
#include "search/line.h"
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

int AspirationSearch(Position& pos, int previous, Move* line) {
  Searcher& me = ThisSearcher;
  const int w = SearchParams.aspiration_window;
  int alpha = previous - w, beta = previous + w;
  int score = SearchPv(pos, 0, alpha, beta, me.root_depth, 0, line);
  if (SearchAborted()) return score;
  if (score >= beta || score <= alpha) {
    if (score < previous && me.main && me.pv_index == 0) TimeControl.fail_low = 1;
    if (score >= beta)
      beta = previous + 3 * w;
    else
      alpha = previous - 3 * w;
    score = SearchPv(pos, 0, alpha, beta, me.root_depth, 0, line);
    if (SearchAborted()) return score;
    if (score >= beta || score <= alpha)
      score = SearchPv(pos, 0, -SCORE_INFINITE, SCORE_INFINITE, me.root_depth, 0, line);
  }
  return score;
}

namespace {

// One line of a several-line search: its moves and its score.
struct RootLine {
  Move moves[PV_SIZE];
  int score;
};

// The number of lines to search, 0 for the single line without numbers:
// MultiPV when it is above 1, but never more than the root moves the go
// command allows; none when the strength is limited (the levels are
// calibrated on one line).
int LinesToSearch(const Position& pos) {
  const int asked = Options.multipv > MAX_MULTIPV ? MAX_MULTIPV : Options.multipv;
  if (asked <= 1 || StrengthLimited()) return 0;
  Move moves[MAX_MOVES];
  const int legal = PickLegalMoves(pos, moves, MAX_MOVES, IsAllowedRootMove);
  return legal < asked ? legal : asked;
}

// One iteration of a several-line search: the best line, then the best
// among the root moves not yet chosen, and so on for count lines, each with
// an aspiration window around its own score of the last iteration. The
// lines that finished are sorted best first into lines and printed with
// their numbers, and the first becomes the root line; a line that a stop
// cuts short is neither printed nor kept. Returns the number that finished.
int SearchLines(Position& pos, int count, RootLine* lines) {
  Searcher& me = ThisSearcher;
  RootLine found[MAX_MULTIPV];
  int done = 0;
  for (int i = 0; i < count; i++) {
    me.pv_index = i;
    Move* line = i == 0 ? me.root_line : found[i].moves;
    // The line starts from its own last iteration, unless an earlier line of
    // this one has taken its first move.
    if (i > 0) {
      CopyLine(line, lines[i].moves);
      if (IsExcludedRootMove(me, line[0])) line[0] = 0;
    }
    const int score = AspirationSearch(pos, lines[i].score, line);
    if (SearchAborted()) break;
    if (i == 0) CopyLine(found[0].moves, me.root_line);
    found[i].score = score;
    me.root_excluded[i] = found[i].moves[0];
    done++;
  }
  me.pv_index = 0;
  // Sorted by score, an earlier line first among equals.
  for (int i = 1; i < done; i++) {
    const RootLine held = found[i];
    int j = i;
    while (j > 0 && found[j - 1].score < held.score) {
      found[j] = found[j - 1];
      j--;
    }
    found[j] = held;
  }
  for (int i = 0; i < done; i++) {
    PrintSearchInfo(pos, me.root_depth, found[i].score, found[i].moves, i + 1);
    lines[i] = found[i];
  }
  if (done > 0) CopyLine(me.root_line, found[0].moves);
  return done;
}

}  // namespace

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
  ThisSearcher.current_move = ThisSearcher.announced_move = 0;
  ThisSearcher.last_progress = tc.start_time;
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
  MainIterationDepth.store(DEPTH_UNIT, std::memory_order_relaxed);
  if (depth_cap < DEPTH_UNIT || stopped_in_book) depth_cap = DEPTH_UNIT;

  // 10a. Helper searchers (Threads above 1) search the same root beside
  // this one, unless the strength is limited: the levels are calibrated on
  // one thread.
  // (The cap is held in the int range first, as the loop below holds its
  // depth: an absurd go depth must not wrap round to a negative cap.)
  if (!StrengthLimited() && legal > 0)
    StartHelpers(pos, (int)(depth_cap < INT_MAX - DEPTH_UNIT ? depth_cap : INT_MAX - DEPTH_UNIT));

  // 10b. MultiPV above 1: the numbered lines to show, each with a score of
  // 0 before the first iteration, as the single line has.
  Searcher& me = ThisSearcher;
  me.root = &pos;
  me.multipv = legal > 0 ? LinesToSearch(pos) : 0;
  me.pv_index = 0;
  RootLine lines[MAX_MULTIPV];
  for (int i = 0; i < me.multipv; i++) {
    lines[i].moves[0] = 0;
    lines[i].score = 0;
  }

  int previous = 0;
  int finished = 0;  // the depth of the last iteration finished
  // (The second test only keeps an absurd depth request from running the
  // iteration counter past the int range.)
  while (legal > 0 && ThisSearcher.root_depth <= depth_cap &&
         ThisSearcher.root_depth <= INT_MAX - DEPTH_UNIT) {
    // 11. Announce the iteration.
    MainIterationDepth.store(ThisSearcher.root_depth, std::memory_order_relaxed);
    if (Options.verbose) ReportIterationStart();

    // 12. - 13. Aspiration window around the last score.
    // With several lines, each has its own window and score, and the first
    // line's is the iteration's.
    int score;
    if (me.multipv > 0) {
      SearchLines(pos, me.multipv, lines);
      score = lines[0].score;
    } else {
      score = AspirationSearch(pos, previous, me.root_line);
    }
    if (SearchAborted()) break;
    finished = ThisSearcher.root_depth;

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

  // A position without a legal move says its score at once, before any
  // wait.
  if (legal == 0) ReportNoLegalMove(SideInCheck(pos));
  const bool one_line = me.multipv == 0;
  me.multipv = 0;

  // A ponder search that finished on its own waits for the interface, an
  // infinite one for "stop" (the helpers search on meanwhile). Then the
  // helpers stop, before the bestmove.
  if (Pondering && !SearchAborted()) WaitWhilePondering();
  if (tc.infinite && !SearchAborted()) WaitForStop();
  StopHelpers();

  // 17. The bestmove line: the main search's, or with one line shown a
  // helper's that finished a deeper iteration than the main search did
  // (its line is said first, so that the interface shows what is played).
  StopEvalCache();
  const Searcher* deeper = one_line ? DeepestHelper(finished) : nullptr;
  if (deeper != nullptr) {
    PrintSearchInfo(pos, deeper->finished_depth, deeper->finished_score, deeper->finished_line, 0);
    CopyLine(ThisSearcher.root_line, deeper->finished_line);
    ThisSearcher.root_score = deeper->finished_score;
  }
  ReportBestMove(pos, ThisSearcher.root_line);
}

void Iterate(Position& pos) {
  StartSearch();
  SearchRoot(pos, false);
}

int VerificationSearch(Position& pos, int plies) {
  // The progress lines of a long verification name moves of this position.
  ThisSearcher.root = &pos;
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
