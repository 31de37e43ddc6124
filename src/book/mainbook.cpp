// The main book: loading "bigbook.wtf", the random source of the book choice,
// and the probe that "go" and the book doctor ask.
#include <cstdio>

#include "book/book.h"
#include "book/book_internal.h"
#include "io/clock.h"
#include "io/text.h"
#include "settings/settings.h"

BookEntry MainBook[MAIN_BOOK_SIZE];
int MainBookCount = 0;

long long (*BookClock)() = ClockMs;
int (*BookRandom)() = NextBookRandom;

namespace {

enum { BOOK_LINE_SIZE = 250, STRIDE = 10000 };
static_assert((int)BOOK_LINE_SIZE <= (int)RECORD_LINE_SIZE, "a book line is read whole");

uint32_t RandomState = 1;

// Key word: decimal digits, commas skipped; any other character ends it.
uint64_t ParseBookKey(const char* word) {
  uint64_t key = 0;
  for (; *word != 0; word++) {
    if (*word == ',') continue;
    if (*word < '0' || *word > '9') break;
    key = key * 10 + (uint64_t)(*word - '0');
  }
  return key;
}

// Collects the main-book candidates of key k: the stride walk finds where to
// start, the scan stops at the first greater key.
int CollectMainCandidates(Position& game, BookCandidate* candidates) {
  const uint64_t k = BookKey(game);
  const int n = MainBookCount;
  int start = 0;
  if (n > STRIDE)
    for (int i = STRIDE; i < n && MainBook[i].key < k; i += STRIDE) start = i;
  int count = 0;
  for (int i = start; i < n && MainBook[i].key <= k; i++) {
    if (MainBook[i].key != k || count == BOOK_CANDIDATES) continue;
    if (!IsLegalMove(game, MainBook[i].move)) continue;
    candidates[count].move = MainBook[i].move;
    candidates[count].weight = MainBook[i].frequency;
    count++;
  }
  return count;
}

Move MainBookStep(Position& game, bool quiet, bool* attention) {
  BookCandidate candidates[BOOK_CANDIDATES];
  Move moves[BOOK_CANDIDATES];
  const int count = CollectMainCandidates(game, candidates);
  for (int i = 0; i < count; i++) moves[i] = candidates[i].move;
  if (count == 0) {
    if (ReportMissingBookMoves(game, moves, 0)) *attention = true;
    return 0;
  }

  int64_t top = 0;
  for (int i = 0; i < count; i++)
    if (candidates[i].weight > top) top = candidates[i].weight;
  const int64_t threshold = top / 15;

  SeedBookRandom((uint32_t)BookClock());
  int floor = 0;
  if (Options.verify_book) floor = RunVerificationSearch(game, 9);

  Move choice = 0;
  int64_t best_draw = 0;
  for (int i = 0; i < count; i++) {
    BookCandidate& c = candidates[i];
    char text[8];
    MoveToText(game, c.move, text);
    // A verified candidate prints its line head after its search, so that the
    // search's own info lines never break into the verdict line.
    const bool verified = Options.verify_book && c.weight > 0;
    if (!quiet && !verified) std::printf("info string %s", text);
    if (c.weight <= 0) {
      if (!quiet) std::printf("? ");
    } else if (!Options.verify_book) {
      if (c.weight <= 99 && c.weight < threshold) {
        c.weight = 0;
        if (quiet) {
          std::printf("%s infrequent ", text);
          *attention = true;
        } else {
          std::printf(" infrequent ");
        }
      }
      if (!quiet) std::printf(" %lld ", (long long)c.weight);
    } else {
      JudgeBookCandidate(game, c, floor, top, threshold, quiet, attention);
    }
    if (c.weight > 0) {
      const int64_t draw = (int64_t)BookRandom() % (c.weight + 5) + 1;
      if (draw > best_draw) {
        best_draw = draw;
        choice = c.move;
      }
    }
    if (!quiet) std::printf("\n");
  }

  if (ReportMissingBookMoves(game, moves, count)) *attention = true;
  return choice;
}

Move ProbeBothBooks(Position& game, bool quiet, bool* attention) {
  bool in_guide = false;
  const Move guide_move = GuideBookStep(game, quiet, &in_guide);
  if (in_guide) return guide_move;
  return MainBookStep(game, quiet, attention);
}

}  // namespace

// A linear congruential generator with 15-bit results.
void SeedBookRandom(uint32_t seed) {
  RandomState = seed;
}

int NextBookRandom() {
  RandomState = RandomState * 1103515245u + 12345u;
  return (int)((RandomState >> 16) & 0x7FFF);
}

void PlayBookMove(Position& pos, Move move) {
  UndoInfo undo;
  MakeMove(pos, move, undo);
  if (pos.reversible_plies == 0) pos.history_len = 0;
}

void LoadMainBook() {
  MainBookCount = 0;
  FILE* file = std::fopen("bigbook.wtf", "r");
  if (file == nullptr) return;
  char line[BOOK_LINE_SIZE];
  // Every line gives one entry; a line short of words reads 0 for what is
  // missing. A file longer than the table is read up to the table's end.
  while (MainBookCount < MAIN_BOOK_SIZE && std::fgets(line, sizeof(line), file) != nullptr) {
    const RecordLine record = ReadRecordLine(line, ParseBookKey);
    MainBook[MainBookCount++] = BookEntry{record.key, record.first, record.second};
  }
  std::fclose(file);
}

Move ProbeBook(Position& game) {
  bool attention = false;
  return ProbeBothBooks(game, false, &attention);
}

Move QuietProbeBook(Position& game, bool* attention) {
  return ProbeBothBooks(game, true, attention);
}
