// The book author's typed commands: "split" spaces out run-together moves,
// "feedbook" adds the feed files to the main book and writes "newbook.wtf",
// "bookdoctor" walks random book lines until one needs a human decision.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "book/book_internal.h"
#include "settings/settings.h"

namespace {

enum {
  DENSE_LINE_SIZE = 250,
  FEED_LINE_SIZE = MOVE_LINE_SIZE,
  INDEX_BITS = 21,  // twice the main book's capacity: the index stays half empty
  INDEX_SIZE = 1 << INDEX_BITS,
  DOCTOR_LINES = 10000,
  // A book line this long goes round in a circle (no opening line is nearly
  // as long); the doctor stops there instead of walking it for ever.
  DOCTOR_LINE_PLIES = 1024,
};

enum FeedSide { FEED_BOTH, FEED_WHITE, FEED_BLACK };

// Index from (key, move) to the first main-book entry with that key and move,
// so that feeding finds an entry without scanning the table. Entries of equal
// (key, move) are chained in ascending table order through NextSame. Deleted
// entries (key 0) are not indexed; the rare lookup of key 0 scans the table.
struct FeedSlot {
  uint64_t key;
  int32_t move;
  int32_t first;  // first entry of the chain, SLOT_EMPTY or SLOT_UNUSED
};
const int32_t SLOT_EMPTY = -1;   // the pair was indexed, no entry has it now
const int32_t SLOT_UNUSED = -2;  // free slot

FeedSlot FeedIndex[INDEX_SIZE];
int32_t NextSame[MAIN_BOOK_SIZE];

FeedSlot& FindSlot(uint64_t key, Move move) {
  uint64_t h = (key ^ ((uint64_t)(uint32_t)move * 0x9E3779B97F4A7C15ULL)) * 0xD6E8FEB86659FD93ULL;
  uint32_t i = (uint32_t)(h >> (64 - INDEX_BITS));
  for (;;) {
    FeedSlot& slot = FeedIndex[i];
    if (slot.first == SLOT_UNUSED || (slot.key == key && slot.move == move)) return slot;
    i = (i + 1) & (INDEX_SIZE - 1);
  }
}

void BuildFeedIndex() {
  for (int i = 0; i < INDEX_SIZE; i++) FeedIndex[i].first = SLOT_UNUSED;
  // Walking backwards and pushing to the front keeps every chain ascending.
  for (int i = MainBookCount - 1; i >= 0; i--) {
    if (MainBook[i].key == 0) continue;
    FeedSlot& slot = FindSlot(MainBook[i].key, MainBook[i].move);
    if (slot.first == SLOT_UNUSED) slot = FeedSlot{MainBook[i].key, MainBook[i].move, SLOT_EMPTY};
    NextSame[i] = slot.first;
    slot.first = i;
  }
}

// The first entry of (key, move) scanning from the table's start, or -1.
int FindFeedEntry(uint64_t key, Move move) {
  if (key == 0) {
    for (int i = 0; i < MainBookCount; i++)
      if (MainBook[i].key == 0 && MainBook[i].move == move) return i;
    return -1;
  }
  FeedSlot& slot = FindSlot(key, move);
  return slot.first >= 0 ? slot.first : -1;
}

// Weight of a feed word by its marks; "xx" deletes the entry.
int FeedWordWeight(const char* word, bool* deletes) {
  *deletes = std::strstr(word, "xx") != nullptr;
  if (*deletes) return 888;
  return GuideWordWeight(word);
}

void RecordFeedMove(uint64_t key, Move move, const char* word) {
  bool deletes = false;
  const int weight = FeedWordWeight(word, &deletes);
  const int i = FindFeedEntry(key, move);
  if (i >= 0) {
    BookEntry& entry = MainBook[i];
    if (deletes) {
      if (entry.key != 0) FindSlot(entry.key, move).first = NextSame[i];
      entry.key = 0;
      entry.frequency = AddFrequency(entry.frequency, weight);
    } else if (weight != 1 || entry.frequency <= 20000) {
      entry.frequency = AddFrequency(entry.frequency, weight);
    }
    return;
  }
  // A full table takes no new entries; the feed goes on.
  if (deletes || MainBookCount == MAIN_BOOK_SIZE) return;
  const int n = MainBookCount++;
  MainBook[n] = BookEntry{key, move, weight};
  NextSame[n] = SLOT_EMPTY;
  if (key != 0) {
    FeedSlot& slot = FindSlot(key, move);
    if (slot.first == SLOT_UNUSED) slot = FeedSlot{key, move, SLOT_EMPTY};
    slot.first = n;
  }
}

void FeedLine(const char* text, FeedSide side) {
  WalkMoveLine(text, [side](const Position& before, Move move, const char* word) {
    if (side == FEED_BOTH || (side == FEED_WHITE) == (before.side_to_move == WHITE))
      RecordFeedMove(BookKey(before), move, word);
  });
}

void FeedFile(const char* name, FeedSide side) {
  FILE* file = std::fopen(name, "r");
  if (file == nullptr) return;
  static char line[FEED_LINE_SIZE];
  int lines = 0;
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    lines++;
    if (lines % 100 == 0) std::printf("Adding line no. %d\r", lines);
    if (line[0] != ';') FeedLine(line, side);
  }
  std::printf("Adding line no. %d\r", lines);
  std::fclose(file);
}

bool EntryBefore(const BookEntry& a, const BookEntry& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.frequency < b.frequency;
}

// Ascending by key, then by frequency; entries equal in both keep their order.
// This is the order that sorting by neighbour exchanges gives, reached in one
// pass, so one progress line stands for the whole sort.
void SortMainBook() {
  if (MainBookCount < 2) return;
  std::printf("%d   \r", 0);
  std::stable_sort(MainBook, MainBook + MainBookCount, EntryBefore);
}

bool WriteNewBook() {
  FILE* file = std::fopen("newbook.wtf", "a");
  if (file == nullptr) return false;
  static char buffer[1 << 16];
  std::setvbuf(file, buffer, _IOFBF, sizeof(buffer));
  bool ok = true;
  for (int i = 0; i < MainBookCount; i++) {
    const BookEntry& e = MainBook[i];
    if (e.key == 0) continue;
    if (std::fprintf(file, "%llu, %d, %d \n", (unsigned long long)e.key, e.move, e.frequency) < 0)
      ok = false;
  }
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

void DoctorWrite(FILE* file, const char* text) {
  std::fputs(text, stdout);
  if (file != nullptr) std::fputs(text, file);
}

}  // namespace

void SplitCommand() {
  FILE* dense = std::fopen("dense.txt", "r");
  if (dense == nullptr) return;
  FILE* loose = std::fopen("loose.txt", "w");
  char line[DENSE_LINE_SIZE];
  while (std::fgets(line, sizeof(line), dense) != nullptr) {
    if (line[0] == ';' || line[0] == '\n') continue;
    std::fputs(line, stdout);
    if (loose == nullptr) continue;
    for (int i = 0; line[i] != 0; i++) {
      std::fputc(line[i], loose);
      if ((i + 1) % 4 == 0) std::fputc(' ', loose);
    }
  }
  std::fclose(dense);
  if (loose == nullptr || std::fclose(loose) != 0) std::printf("loose.txt could not be written\n");
}

void FeedBookCommand() {
  BuildFeedIndex();
  std::printf("Feeding book moves for both sides\n");
  FeedFile("feed.txt", FEED_BOTH);
  std::printf("\nFeeding book moves for white only\n");
  FeedFile("feed_white.txt", FEED_WHITE);
  std::printf("\nFeeding book moves for black only\n");
  FeedFile("feed_black.txt", FEED_BLACK);
  std::printf("\nSorting book moves\n");
  SortMainBook();
  if (!WriteNewBook()) std::printf("newbook.wtf could not be written\n");
}

void BookDoctorCommand(Position& game) {
  FILE* file = std::fopen("doctor.txt", "a");
  std::printf(
      "Book doctor launched. It looks for a line that might need Your decision and saves it to "
      "doctor.txt\n");
  if (file == nullptr) std::printf("doctor.txt could not be opened\n");
  bool stop = false;
  for (int line = 0; line < DOCTOR_LINES && !stop; line++) {
    SetupFromFen(game, START_FEN);
    DoctorWrite(file, "\n");
    if (Options.analyse) continue;
    for (int plies = 0;; plies++) {
      if (plies == DOCTOR_LINE_PLIES) {
        stop = true;
        break;
      }
      bool attention = false;
      const Move move = QuietProbeBook(game, &attention);
      if (move == 0) {
        stop = attention;
        break;
      }
      PlayBookMove(game, move);
      if (attention) {
        stop = true;
        break;
      }
      char text[8];
      MoveToText(move, text);
      text[4] = ' ';
      text[5] = 0;
      DoctorWrite(file, text);
    }
  }
  if (file != nullptr) std::fclose(file);
}
