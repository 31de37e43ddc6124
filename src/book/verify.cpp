// Book verification (short searches that confirm or reject main-book
// candidates) and the report of legal moves that transpose into the main book.
#include <cstdio>

#include "book/book.h"
#include "book/book_internal.h"
#include "eval/evaluate.h"
#include "search/movepicker.h"
#include "settings/settings.h"

int (*BookVerificationSearch)(Position& pos, int plies) = PlaceholderVerificationSearch;

namespace {

// A candidate that loses more than this against the floor score is dropped;
// a value below minus this is reported as bad.
const int DROP_MARGIN = 50;
const int CANDIDATE_PLIES = 8;

bool IsCandidate(Move move, const Move* candidates, int count) {
  for (int i = 0; i < count; i++)
    if (candidates[i] == move) return true;
  return false;
}

bool InMainBook(uint64_t key) {
  for (int i = 0; i < MainBookCount; i++)
    if (MainBook[i].key == key) return true;
  return false;
}

}  // namespace

int PlaceholderVerificationSearch(Position& pos, int plies) {
  (void)plies;
  return Evaluate(pos, -SCORE_INFINITE, SCORE_INFINITE);
}

int RunVerificationSearch(Position& pos, int plies) {
  // Analyse keeps the clock from ending these searches.
  Options.analyse = 1;
  const int score = BookVerificationSearch(pos, plies);
  Options.analyse = 0;
  return score;
}

void JudgeBookCandidate(Position& game, BookCandidate& candidate, int floor, int64_t top,
                        int64_t threshold, bool quiet, bool* attention) {
  const int64_t w = candidate.weight;
  char text[8];
  MoveToText(game, candidate.move, text);
  if (w <= 99 && w < threshold) {
    // Too rare to be worth a search.
    if (quiet) {
      std::printf("%s infrequent ", text);
      *attention = true;
    } else {
      std::printf("info string %s", text);
      std::printf(" freq %4lld floor %4d val %4d delta %4d ", (long long)w, floor, 0, -floor);
      std::printf(" infrequent ");
      if (-floor < -DROP_MARGIN) std::printf("drop ");
    }
    candidate.weight = -100;
    return;
  }

  int64_t value;
  if (w > 5000) {
    value = top;  // very frequent: accepted without a search
  } else {
    UndoInfo undo;
    MakeMove(game, candidate.move, undo);
    value = -(int64_t)RunVerificationSearch(game, CANDIDATE_PLIES);
    UnmakeMove(game, candidate.move, undo);
  }
  const int64_t delta = value - floor;
  if (!quiet) {
    std::printf("info string %s", text);
    std::printf(" freq %4lld floor %4d val %4lld delta %4lld ", (long long)w, floor,
                (long long)value, (long long)delta);
    if (value < -DROP_MARGIN) std::printf("bad ");
  }
  if (delta < -DROP_MARGIN) {
    if (!quiet) std::printf("drop ");
    candidate.weight = -100;
  } else {
    candidate.weight = delta + DROP_MARGIN;
  }
}

bool ReportMissingBookMoves(Position& pos, const Move* candidates, int count) {
  // The report lists its lines in the move picker's order.
  Move list[MAX_MOVES];
  const int n = PickLegalMoves(pos, list, MAX_MOVES);
  bool printed = false;
  for (int i = 0; i < n; i++) {
    UndoInfo undo;
    MakeMove(pos, list[i], undo);
    const bool missing = InMainBook(BookKey(pos)) && !IsCandidate(list[i], candidates, count);
    UnmakeMove(pos, list[i], undo);
    if (missing) {
      char text[8];
      MoveToText(pos, list[i], text);
      std::printf("info string missing %s\n", text);
      printed = true;
    }
  }
  return printed;
}
