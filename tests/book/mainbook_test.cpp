// The main book: reading "bigbook.wtf", the stride lookup, the weighted choice
// with its rarity rule and report lines, and the missing-move report.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "book/book_fixture.h"
#include "settings/settings.h"

namespace {

// Builds "bigbook.wtf", loads it into the global MainBook and compares the printed lines and the
// chosen move with exact expectations. LoadBook turns moves from the start position into sorted
// file lines, and Probe sets up a position and returns the captured output beside the move. Where
// a test needs a certain draw, ScriptRandom must be called before the probe. One test instead
// fixes BookClock and repeats the generator's draws itself.
class MainBookTest : public BookTest {};

struct Entry {
  std::string before;  // moves from the start position
  const char* move;
  int frequency;
};

// Writes "bigbook.wtf" in key order (stable, so entries of a key keep the
// listed order) and loads it.
void LoadBook(const std::vector<Entry>& entries) {
  std::vector<std::tuple<uint64_t, int, Move, int>> rows;
  for (size_t i = 0; i < entries.size(); i++) {
    Position pos = PositionAfter(entries[i].before);
    // The index stands right after the key and is unique, so std::sort never compares moves or
    // frequencies.
    rows.emplace_back(BookKey(pos), (int)i, MoveOf(pos, entries[i].move), entries[i].frequency);
  }
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (const auto& r : rows) text += BookLine(std::get<0>(r), std::get<2>(r), std::get<3>(r));
  WriteTextFile("bigbook.wtf", text);
  LoadMainBook();
  // A failed ASSERT leaves this helper alone, not the calling test, and it requires the void
  // return type.
  ASSERT_EQ(MainBookCount, (int)entries.size());
}

std::string Probe(const std::string& moves, Move* chosen) {
  Position pos = PositionAfter(moves);
  return CaptureStdout([&] { *chosen = ProbeBook(pos); });
}

TEST_F(MainBookTest, ReadsTheLineFormatThatTheToolsWrite) {
  // Squares count from a1 = 0, so e2 is 12 and e4 is 28. The sum 12 + 1792 + 12288 is 14092, the
  // move number in the first line below.
  EXPECT_EQ(MoveOf(PositionAfter(""), "e2e4"), 12 + 28 * 64 + 3 * 4096);
  WriteTextFile("bigbook.wtf",
                "12345678901234567890, 14092, 77 \n"
                "18446744073709551615, 796, -3 trailing words\n"
                "42, 7, 9\n"
                "1,000, 5, 6 \n"
                "\n"
                "garbage\n");
  LoadMainBook();
  ASSERT_EQ(MainBookCount, 6);
  // Commas within a number are skipped, so "1,000," reads as 1000. The blank line and the one
  // without numbers still take an entry each, with all fields 0.
  const BookEntry expected[] = {
      {12345678901234567890ULL, 14092, 77},
      {18446744073709551615ULL, 796, -3},
      {42, 7, 9},
      {1000, 5, 6},
      {0, 0, 0},
      {0, 0, 0},
  };
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(MainBook[i].key, expected[i].key) << i;
    EXPECT_EQ(MainBook[i].move, expected[i].move) << i;
    EXPECT_EQ(MainBook[i].frequency, expected[i].frequency) << i;
  }
  std::remove("bigbook.wtf");
  LoadMainBook();
  EXPECT_EQ(MainBookCount, 0);
}

TEST_F(MainBookTest, FileLongerThanTheTableStopsAtItsEnd) {
  std::string text;
  text.reserve((size_t)(MAIN_BOOK_SIZE + 10) * 16);
  char line[40];
  for (int i = 1; i <= MAIN_BOOK_SIZE + 10; i++) {
    std::snprintf(line, sizeof(line), "%d, 1, %d \n", i, i);
    text += line;
  }
  WriteTextFile("bigbook.wtf", text);
  LoadMainBook();
  ASSERT_EQ(MainBookCount, MAIN_BOOK_SIZE);
  // Key and frequency both equal the line number, so the last entry shows that nothing was skipped
  // and that the ten extra lines were left out.
  EXPECT_EQ(MainBook[MAIN_BOOK_SIZE - 1].key, (uint64_t)MAIN_BOOK_SIZE);
  EXPECT_EQ(MainBook[MAIN_BOOK_SIZE - 1].frequency, MAIN_BOOK_SIZE);
}

TEST_F(MainBookTest, SingleMoveOfFrequencyOneIsPlayed) {
  LoadBook({{"", "e2e4", 1}});
  Move move = 0;
  EXPECT_EQ(Probe("", &move), "info string e2e4 1 \n");
  EXPECT_EQ(move, MoveOf(PositionAfter(""), "e2e4"));
}

TEST_F(MainBookTest, RareMovesAreZeroedOnlyWhenBelowOneFifteenthAndAtMost99) {
  struct Case {
    int top, other;
    const char* other_line;
    bool other_drawable;
  };
  // The limit t is the top frequency divided by 15 in whole numbers. A move is zeroed if it lies
  // below t and is at most 99: 1500 gives t = 100 and drops 99, while 1485 gives t = 99 and keeps
  // it.
  const Case cases[] = {
      {3000, 150, "info string d2d4 150 \n", true},  // t = 200, but above 99
      {3000, 99, "info string d2d4 infrequent  0 \n", false},
      {1500, 99, "info string d2d4 infrequent  0 \n", false},  // t = 100
      {1485, 99, "info string d2d4 99 \n", true},              // t = 99
      {14, 1, "info string d2d4 1 \n", true},                  // t = 0
  };
  for (const Case& c : cases) {
    LoadBook({{"", "e2e4", c.top}, {"", "d2d4", c.other}});
    // The first draw gives e2e4 1; the second gives d2d4 (n % (w + 5)) + 1.
    ScriptRandom({0, c.other + 4});
    Move move = 0;
    std::string out = Probe("", &move);
    EXPECT_EQ(out, "info string e2e4 " + std::to_string(c.top) + " \n" + c.other_line);
    EXPECT_EQ(move, MoveOf(PositionAfter(""), c.other_drawable ? "d2d4" : "e2e4")) << c.other;
  }
}

TEST_F(MainBookTest, DrawTiesKeepTheEarlierCandidate) {
  LoadBook({{"", "e2e4", 10}, {"", "d2d4", 10}, {"", "c2c4", 10}});
  // With frequency 10 a draw is n % 15 + 1, so three numbers 3 give 4, 4, 4 and the first move
  // stays. The later 3, 4, 4 give 4, 5, 5 and the second wins.
  ScriptRandom({3, 3, 3});
  Move move = 0;
  Probe("", &move);
  EXPECT_EQ(move, MoveOf(PositionAfter(""), "e2e4"));
  ScriptRandom({3, 4, 4});
  Probe("", &move);
  EXPECT_EQ(move, MoveOf(PositionAfter(""), "d2d4"));
}

TEST_F(MainBookTest, NonPositiveFrequenciesAreListedButNeverPlayed) {
  LoadBook({{"", "e2e4", 0}, {"", "d2d4", -5}});
  Move move = -1;
  // Such moves get a question mark in place of their frequency and take no part in the draw.
  EXPECT_EQ(Probe("", &move), "info string e2e4? \ninfo string d2d4? \n");
  EXPECT_EQ(move, 0);
}

TEST_F(MainBookTest, ChoiceFollowsTheSeededGenerator) {
  LoadBook({{"", "e2e4", 300}, {"", "d2d4", 250}, {"", "c2c4", 200}});
  const Move moves[3] = {MoveOf(PositionAfter(""), "e2e4"), MoveOf(PositionAfter(""), "d2d4"),
                         MoveOf(PositionAfter(""), "c2c4")};
  const int weights[3] = {300, 250, 200};
  int chosen_count[3] = {0, 0, 0};
  static long long clock_value;
  BookClock = [] { return clock_value; };
  for (clock_value = 1000; clock_value < 1300; clock_value++) {
    // The probe seeds the generator from BookClock, so the same seed here yields the numbers it
    // will draw, one per candidate in listed order. No move is rare, as 300 / 15 = 20 lies below
    // all three frequencies.
    SeedBookRandom((uint32_t)clock_value);
    Move expected = 0;
    int best = 0;
    for (int i = 0; i < 3; i++) {
      int r = NextBookRandom();
      ASSERT_GE(r, 0);
      ASSERT_LE(r, 32767);
      r = r % (weights[i] + 5) + 1;
      // Strictly greater, so an equal draw leaves the earlier candidate in place.
      if (r > best) best = r, expected = moves[i];
    }
    Move move = 0;
    Probe("", &move);
    ASSERT_EQ(move, expected) << clock_value;
    for (int i = 0; i < 3; i++) chosen_count[i] += move == moves[i];
  }
  // Guards against a choice that is repeatable but hardly ever reaches one of the moves.
  for (int i = 0; i < 3; i++) EXPECT_GT(chosen_count[i], 30) << i;
}

// Books of n entries whose probed position (two entries) starts at index at;
// the other keys lie below and above the probed key.
TEST_F(MainBookTest, StrideLookupFindsEntriesAnywhere) {
  const Position start = PositionAfter("");
  const uint64_t k = BookKey(start);
  // The keys placed below the probed one run up to 29999, so this keeps the file in rising order.
  ASSERT_GT(k, 100000u);
  const Move e4 = MoveOf(start, "e2e4"), d4 = MoveOf(start, "d2d4");
  struct Case {
    int n, at;
  };
  // The pair is put at the start, at the very end, and on and across index 10000. In the case of
  // 9999 its first entry lies just before that index and its second right on it.
  const Case cases[] = {{20000, 15000}, {20000, 19998}, {20000, 10000}, {20000, 9999},  {25000, 0},
                        {25000, 24998}, {10000, 9998},  {10001, 9999},  {30001, 29999}, {2, 0}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.n; i++) {
      if (i == c.at || i == c.at + 1)
        text += BookLine(k, i == c.at ? e4 : d4, 100);
      else
        text += BookLine(i < c.at ? (uint64_t)i + 1 : k + 1 + (uint64_t)i, 14092, 100);
    }
    WriteTextFile("bigbook.wtf", text);
    LoadMainBook();
    ASSERT_EQ(MainBookCount, c.n);
    Move move = 0;
    // The exact text shows that both entries were found, in file order, and that no neighbour was
    // taken for a candidate.
    EXPECT_EQ(Probe("", &move), "info string e2e4 100 \ninfo string d2d4 100 \n")
        << c.n << " " << c.at;
    EXPECT_NE(move, 0);
  }
}

TEST_F(MainBookTest, ProbeKeepsAtMostOneHundredCandidates) {
  // All entries name the same move, so the choice is known whichever draw wins.
  std::vector<Entry> entries(150, Entry{"", "e2e4", 10});
  LoadBook(entries);
  Move move = 0;
  std::string out = Probe("", &move);
  std::string line = "info string e2e4 10 \n", expected;
  for (int i = 0; i < BOOK_CANDIDATES; i++) expected += line;
  EXPECT_EQ(out, expected);
  EXPECT_EQ(move, MoveOf(PositionAfter(""), "e2e4"));
}

TEST_F(MainBookTest, LegalMovesIntoTheBookThatAreNoCandidatesAreReported) {
  // After g1f3 the book knows the position, but g1f3 is no entry of the start position, so it is
  // reported. After e2e4 the book goes on too, but that move is a candidate and is not missing.
  LoadBook({{"", "e2e4", 500},
            {"", "d2d4", 400},
            {"e2e4", "e7e5", 300},  // after a candidate: in order
            {"g1f3", "g8f6", 10},   // reached here only by g1f3
            {"e2e4 e7e5 g1f3", "b8c6", 20}});
  ScriptRandom({0, 0});
  Move move = 0;
  EXPECT_EQ(Probe("", &move),
            "info string e2e4 500 \ninfo string d2d4 400 \ninfo string missing g1f3\n");
  EXPECT_EQ(move, MoveOf(PositionAfter(""), "e2e4"));

  // No candidate at all: the report alone, and no move.
  EXPECT_EQ(Probe("e2e4 e7e5", &move), "info string missing g1f3\n");
  EXPECT_EQ(move, 0);

  Position pos = PositionAfter("");
  // With g1f3 among the candidates nothing is missing, so the function prints nothing and returns
  // false.
  const Move candidates[] = {MoveOf(pos, "e2e4"), MoveOf(pos, "d2d4"), MoveOf(pos, "g1f3")};
  bool printed = true;
  EXPECT_EQ(CaptureStdout([&] { printed = ReportMissingBookMoves(pos, candidates, 3); }), "");
  EXPECT_FALSE(printed);
}

TEST_F(MainBookTest, QuietProbePrintsOnlyRareMovesAndMissingMoves) {
  LoadBook({{"", "e2e4", 3000}, {"", "d2d4", 99}, {"", "c2c4", 2000}, {"g1f3", "g8f6", 10}});
  Position pos = PositionAfter("");
  // Two numbers suffice: d2d4 with 99 lies below 3000 / 15 = 200 and takes no draw. The others tie
  // at 1, so e2e4 stays.
  ScriptRandom({0, 0});
  bool attention = false;
  Move move = 0;
  EXPECT_EQ(CaptureStdout([&] { move = QuietProbeBook(pos, &attention); }),
            "d2d4 infrequent info string missing g1f3\n");
  EXPECT_TRUE(attention);
  EXPECT_EQ(move, MoveOf(pos, "e2e4"));

  LoadBook({{"", "e2e4", 3000}});
  // Reset by hand, so the check below shows that a probe with nothing to report does not set the
  // flag.
  attention = false;
  EXPECT_EQ(CaptureStdout([&] { move = QuietProbeBook(pos, &attention); }), "");
  EXPECT_FALSE(attention);
  EXPECT_EQ(move, MoveOf(pos, "e2e4"));

  // Guide moves run together and never ask for attention.
  WriteTextFile("g.txt", "e2e4\nd2d4?\nc2c4\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  // Neither weights nor the question mark of d2d4 are printed, and nothing separates the moves.
  EXPECT_EQ(CaptureStdout([&] { move = QuietProbeBook(pos, &attention); }), "e2e4d2d4c2c4");
  EXPECT_FALSE(attention);
  EXPECT_NE(move, 0);
}

}  // namespace
