// The guide book: a hand-written file of annotated move lines from the start
// position, asked before the main book on every probe.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/book_internal.h"
#include "settings/settings.h"

BookEntry GuideBook[GUIDE_BOOK_SIZE];
int GuideBookCount = 0;

namespace {

enum { GUIDE_LINE_SIZE = 250, PATH_SIZE = 30 };

// Adds the weight to the entry of (key, move), or appends a new entry. A full
// table takes no new entries but still adds to the ones it has.
void AddGuideWeight(uint64_t key, Move move, int weight) {
  for (int i = 0; i < GuideBookCount; i++) {
    if (GuideBook[i].key == key && GuideBook[i].move == move) {
      GuideBook[i].frequency = AddFrequency(GuideBook[i].frequency, weight);
      return;
    }
  }
  if (GuideBookCount == GUIDE_BOOK_SIZE) return;
  GuideBook[GuideBookCount++] = BookEntry{key, move, weight};
}

void ReadGuideLine(const char* line) {
  WalkMoveLine(line, [](const Position& before, Move move, const char* word) {
    AddGuideWeight(BookKey(before), move, GuideWordWeight(word));
  });
}

// A Book value must name a file inside "books/" that fits the 30-byte path.
bool IsSafeBookName(const char* value) {
  const size_t length = std::strlen(value);
  if (length == 0 || length + std::strlen("books/.txt") >= PATH_SIZE) return false;
  return std::strchr(value, '/') == nullptr && std::strstr(value, "..") == nullptr;
}

}  // namespace

int GuideWordWeight(const char* word) {
  if (std::strstr(word, "!!")) return 900;
  if (std::strstr(word, "??")) return -4900;
  if (std::strchr(word, '!')) return 100;
  if (std::strchr(word, '?')) return -100;
  return 1;
}

bool LoadGuideBook(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  GuideBookCount = 0;
  char line[GUIDE_LINE_SIZE];
  while (std::fgets(line, sizeof(line), file) != nullptr)
    if (line[0] != ';') ReadGuideLine(line);
  std::fclose(file);
  return true;
}

void SetBookOption(const char* value) {
  std::snprintf(Options.book_name, sizeof(Options.book_name), "%s", value);
  if (!IsSafeBookName(value)) return;
  char path[PATH_SIZE];
  std::snprintf(path, sizeof(path), "books/%s.txt", value);
  LoadGuideBook(path);
}

Move GuideBookStep(Position& game, bool quiet, bool* found) {
  const uint64_t k = BookKey(game);
  BookCandidate candidates[BOOK_CANDIDATES];
  int count = 0;
  for (int i = 0; i < GuideBookCount && count < BOOK_CANDIDATES; i++) {
    if (GuideBook[i].key != k || !IsLegalMove(game, GuideBook[i].move)) continue;
    const int64_t frequency = GuideBook[i].frequency;
    candidates[count].move = GuideBook[i].move;
    candidates[count].weight = frequency >= 1 ? frequency + 20 : -1;
    count++;
  }
  *found = count > 0;
  if (count == 0) return 0;

  SeedBookRandom((uint32_t)BookClock());
  if (!quiet) std::printf("info string ");
  Move choice = 0;
  int64_t best_draw = 0;
  for (int i = 0; i < count; i++) {
    const BookCandidate& c = candidates[i];
    char text[8];
    MoveToText(game, c.move, text);
    std::printf(quiet ? "%s" : " %s", text);
    if (c.weight > 0) {
      if (!quiet) std::printf(" %lld ", (long long)c.weight);
      const int64_t draw = (int64_t)BookRandom() % c.weight + 1;
      if (draw > best_draw) {
        best_draw = draw;
        choice = c.move;
      }
    } else if (!quiet) {
      std::printf("? ");
    }
  }
  if (!quiet) std::printf(" guide \n");
  return choice;
}
