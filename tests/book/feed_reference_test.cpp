// "feedbook" against a plain reference: linear scans for every recorded move
// and the bidirectional exchange sort, on a few thousand random opening lines.
// The fast feed must give the same table and the same "newbook.wtf", byte for
// byte. Also the round trip from feed lines to book moves.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book/book_fixture.h"

namespace {

// Feeds the same random text to the engine's feed command and to a slow model, then compares the
// results. The model keeps a vector of BookEntry: ReferenceFeedFile cuts text into lines,
// ReferenceFeedLine plays a line and records its moves, ExchangeSort orders the table and
// ReferenceWrite renders it. The engine's side is read from the globals MainBook and MainBookCount
// and from "newbook.wtf". Both sides must start from the same table and take the feed files in the
// same order, because the order of entries is compared too.
class FeedReferenceTest : public BookTest {};

enum { BOTH = 0, WHITE_ONLY = 1, BLACK_ONLY = 2 };

// Marks are tested in a fixed order, so a word with mixed marks takes the first that fits:
// "e2e4!?" has no double mark, meets '!' before '?' and weighs 100.
int ReferenceWeight(const std::string& word, bool* deletes) {
  *deletes = word.find("xx") != std::string::npos;
  if (*deletes) return 888;
  if (word.find("!!") != std::string::npos) return 900;
  if (word.find("??") != std::string::npos) return -4900;
  if (word.find('!') != std::string::npos) return 100;
  if (word.find('?') != std::string::npos) return -100;
  return 1;
}

void ReferenceFeedLine(std::vector<BookEntry>& book, const std::string& line, int side) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  size_t at = 0;
  for (;;) {
    while (at < line.size() && line[at] == ' ') at++;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') end++;
    if (end == at) return;
    const std::string word = line.substr(at, end - at);
    at = end;
    const Move move = TextToMove(pos, word.c_str());
    // A broken word ends the line here. Moves before it stay recorded, and later words are not
    // looked at.
    if (!IsPseudoLegal(pos, move)) return;
    // For BLACK_ONLY the left comparison is false, so it matches when White is not to move. Moves
    // of the other side are not recorded but still played below, or the next word would meet the
    // wrong position.
    if (side == BOTH || (side == WHITE_ONLY) == (pos.side_to_move == WHITE)) {
      bool deletes = false;
      const int weight = ReferenceWeight(word, &deletes);
      const uint64_t key = pos.key >> 2;
      // Takes the first match. If the table holds the same key and move twice, the later copy
      // stays untouched while the earlier one stands.
      size_t i = 0;
      while (i < book.size() && !(book[i].key == key && book[i].move == move)) i++;
      if (i < book.size()) {
        if (deletes) {
          // Key 0 marks a deleted entry, which keeps its place in the table. The same move fed
          // again no longer matches it and, without another copy, is appended as a fresh entry.
          book[i].key = 0;
          book[i].frequency += 888;
        } else if (!(weight == 1 && book[i].frequency > 20000)) {
          // Unmarked moves stop counting above 20000: from 19990, eleven of them reach 20001 and
          // the twelfth is ignored. Marked moves still change such a frequency.
          book[i].frequency += weight;
        }
      } else if (!deletes) {
        book.push_back(BookEntry{key, move, weight});
      }
    }
    UndoInfo undo;
    MakeMove(pos, move, undo);
    // Positions from before an irreversible move cannot recur, so the history may start again
    // here.
    if (pos.reversible_plies == 0) pos.history_len = 0;
  }
}

void ReferenceFeedFile(std::vector<BookEntry>& book, const std::string& text, int side) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text. The line is never empty, so
    // reading line[0] below is valid.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);  // newline kept, as fgets does
    if (line[0] != ';') ReferenceFeedLine(book, line, side);
    at = end;
  }
}

// Strict order by key, then frequency, both rising. Entries equal in both are never Greater, so
// the sort does not swap them.
bool Greater(const BookEntry& a, const BookEntry& b) {
  return a.key > b.key || (a.key == b.key && a.frequency > b.frequency);
}

// Pass p swaps neighbours forwards over the first n - p entries, ends the sort
// when nothing moved, else runs back from the last pair down to the pair of
// the third and fourth entries.
void ExchangeSort(std::vector<BookEntry>& book) {
  const int n = (int)book.size();
  if (n < 2) return;
  for (int p = 0; p < n - 1; p++) {
    bool swapped = false;
    // This run carries the largest of the first n - p entries to the end of that range, so the
    // next pass can stop one entry earlier.
    for (int j = 0; j + 1 < n - p; j++) {
      if (Greater(book[j], book[j + 1])) {
        std::swap(book[j], book[j + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
    if (n > 3)
      for (int j = n - 2; j >= 2; j--)
        if (Greater(book[j], book[j + 1])) std::swap(book[j], book[j + 1]);
  }
}

std::string ReferenceWrite(const std::vector<BookEntry>& book) {
  std::string text;
  for (const BookEntry& e : book)
    if (e.key != 0) text += BookLine(e.key, e.move, e.frequency);
  return text;
}

bool SameEntries(const std::vector<BookEntry>& a, const std::vector<BookEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].key != b[i].key || a[i].move != b[i].move || a[i].frequency != b[i].frequency)
      return false;
  return true;
}

std::vector<BookEntry> EngineBook() {
  return std::vector<BookEntry>(MainBook, MainBook + MainBookCount);
}

// Feed text of random lines with random marks, comments and broken words.
std::string MarkedFeedText(int lines, uint32_t seed) {
  static const char* const marks[] = {"!", "?", "!!", "??", "xx", "!?", "?!"};
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of this kind of generator repeat after short periods, so they are dropped
    // before the remainder is taken.
    return (state >> 8) % n;
  };
  std::string text;
  for (const auto& line : RandomPlayouts(lines, 8, 16, seed)) {
    if (next(50) == 0) text += ";";
    for (size_t i = 0; i < line.size(); i++) {
      if (i > 0) text += next(10) == 0 ? "  " : " ";
      if (next(40) == 0) text += "zz99 ";
      text += line[i];
      if (next(5) == 0) text += marks[next(7)];
    }
    text += "\n";
  }
  return text;
}

TEST_F(FeedReferenceTest, ExchangeSortGivesTheStableOrder) {
  std::vector<BookEntry> entries;
  uint32_t state = 5;
  for (int i = 0; i < 3000; i++) {
    state = state * 1664525u + 1013904223u;
    // The index serves as the move and reveals any reordering of ties. Twenty keys and four
    // frequencies give at most 80 pairs, so 3000 entries hold many ties.
    entries.push_back(BookEntry{(state >> 8) % 20, i, (int)((state >> 20) % 4) - 1});
  }
  std::vector<BookEntry> exchanged = entries, stable = entries;
  ExchangeSort(exchanged);
  std::stable_sort(stable.begin(), stable.end(),
                   [](const BookEntry& a, const BookEntry& b) { return Greater(b, a); });
  EXPECT_TRUE(SameEntries(exchanged, stable));
  for (int n = 0; n < 6; n++) {  // the short tables where the backward pass is skipped
    std::vector<BookEntry> a(entries.begin(), entries.begin() + n), b = a;
    ExchangeSort(a);
    std::stable_sort(b.begin(), b.end(),
                     [](const BookEntry& x, const BookEntry& y) { return Greater(y, x); });
    EXPECT_TRUE(SameEntries(a, b)) << n;
  }
}

TEST_F(FeedReferenceTest, FastFeedMatchesLinearScansAndExchangeSort) {
  // A starting book with repeated (key, move) entries, a frequency close to
  // the 20000 limit and a line of key 0 at its end.
  std::vector<BookEntry> reference;
  ReferenceFeedFile(reference, MarkedFeedText(300, 11), BOTH);
  ExchangeSort(reference);
  std::vector<BookEntry> start;
  for (size_t i = 0; i < reference.size(); i++) {
    if (reference[i].key == 0) continue;
    start.push_back(reference[i]);
    if (i % 17 == 0) start.push_back(BookEntry{reference[i].key, reference[i].move, 3});
  }
  Position initial = PositionAfter("");
  start.push_back(BookEntry{BookKey(initial), MoveOf(initial, "e2e4"), 19990});
  // ReferenceWrite leaves out key 0, so that line is added as text. It is the extra one in the
  // size check below.
  WriteTextFile("bigbook.wtf", ReferenceWrite(start) + BookLine(0, MoveOf(initial, "a2a3"), 7));
  LoadMainBook();
  reference = EngineBook();
  ASSERT_EQ(reference.size(), start.size() + 1);

  const std::string both = MarkedFeedText(1400, 21), white = MarkedFeedText(300, 22),
                    black = MarkedFeedText(300, 23);
  WriteTextFile("feed.txt", both);
  WriteTextFile("feed_white.txt", white);
  WriteTextFile("feed_black.txt", black);
  std::string expected_file;
  for (int run = 0; run < 2; run++) {
    ReferenceFeedFile(reference, both, BOTH);
    ReferenceFeedFile(reference, white, WHITE_ONLY);
    ReferenceFeedFile(reference, black, BLACK_ONLY);
    ExchangeSort(reference);
    // The command appends to "newbook.wtf", so after the second run the file holds two tables. The
    // second run also continues from the table that the first left in memory.
    expected_file += ReferenceWrite(reference);
    CaptureStdout(FeedBookCommand);
    ASSERT_TRUE(SameEntries(EngineBook(), reference)) << "run " << run;
    ASSERT_EQ(ReadTextFile("newbook.wtf"), expected_file) << "run " << run;
  }
  EXPECT_GT(reference.size(), 10000u);
  // Makes sure the random marks really led to deletions, or the comparison would prove little
  // about them.
  int deleted = 0;
  for (const BookEntry& e : reference) deleted += e.key == 0;
  EXPECT_GT(deleted, 100);
}

TEST_F(FeedReferenceTest, FedLinesComeBackAsBookMoves) {
  const auto lines = RandomPlayouts(3000, 8, 16, 99);
  std::string text;
  std::map<uint64_t, std::set<Move>> next_moves;
  for (const auto& line : lines) {
    Position pos = PositionAfter("");
    for (const auto& word : line) {
      text += word + " ";
      const Move move = MoveOf(pos, word.c_str());
      next_moves[BookKey(pos)].insert(move);
      PlayGameMove(pos, word.c_str());
    }
    text += "\n";
  }
  WriteTextFile("feed.txt", text);
  CaptureStdout(FeedBookCommand);
  ASSERT_EQ(std::rename("newbook.wtf", "bigbook.wtf"), 0);
  // Empties the table, so the entries checked below come from the file and not from the feed.
  MainBookCount = 0;
  LoadMainBook();
  ASSERT_GT(MainBookCount, 20000);
  for (int i = 1; i < MainBookCount; i++) ASSERT_LE(MainBook[i - 1].key, MainBook[i].key);

  // A static needs no capture in the lambda. The value rises with each reading, so the probes do
  // not all draw from the same seed.
  static long long clock_value = 0;
  BookClock = [] { return clock_value++; };
  int probes = 0;
  for (size_t l = 0; l < 40; l++) {
    Position pos = PositionAfter("");
    for (const auto& word : lines[l]) {
      Move move = 0;
      CaptureStdout([&] { move = ProbeBook(pos); });
      ASSERT_NE(move, 0) << "line " << l;
      EXPECT_EQ(next_moves[BookKey(pos)].count(move), 1u) << "line " << l;
      PlayGameMove(pos, word.c_str());
      probes++;
    }
  }
  // Forty lines of at least eight moves give 320 probes or more.
  EXPECT_GT(probes, 300);
}

}  // namespace
