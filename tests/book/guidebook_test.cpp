// The guide book: reading annotated move lines, the guide probe with its one
// report line, and the Book option's file names.
#include <sys/stat.h>

#include <string>

#include "book/book_fixture.h"
#include "settings/settings.h"

namespace {

// Writes small text files, loads them with LoadGuideBook and checks the global table GuideBook,
// the move that ProbeBook picks and the text it prints. GuideEntry looks up a single entry by
// playing moves from the start position and comparing key and move. A successful load replaces the
// whole table, so a test can load several files in turn without clearing anything. Tests of the
// weighted draw set the random numbers with ScriptRandom before each probe.
class GuideBookTest : public BookTest {};

// The guide entry of (position after moves, move text), or nullptr.
const BookEntry* GuideEntry(const std::string& moves, const char* move) {
  Position pos = PositionAfter(moves);
  for (int i = 0; i < GuideBookCount; i++)
    if (GuideBook[i].key == BookKey(pos) && GuideBook[i].move == MoveOf(pos, move))
      return &GuideBook[i];
  return nullptr;
}

TEST_F(GuideBookTest, MarksGiveTheirWeights) {
  struct Case {
    const char* word;
    int weight;
  };
  const Case cases[] = {
      {"e2e4", 1},
      {"e2e4!", 100},
      {"e2e4!!", 900},
      {"e2e4?", -100},
      {"e2e4??", -4900},
      {"e2e4!?", 100},
      {"e2e4?!", 100},
      {"e2e4!!??", 900},
      {"e2e4?"
       "?!",
       -4900},
      {"e2e4??\n", -4900},
  };
  for (const Case& c : cases) {
    WriteTextFile("g.txt", std::string(c.word) + "\n");
    ASSERT_TRUE(LoadGuideBook("g.txt"));
    ASSERT_EQ(GuideBookCount, 1) << c.word;
    EXPECT_EQ(GuideBook[0].frequency, c.weight) << c.word;
  }
}

TEST_F(GuideBookTest, RepeatedMovesAddUp) {
  WriteTextFile("g.txt", "d2d4\nd2d4\nd2d4\nd2d4\nd2d4\ne2e4?\ne2e4\n;e2e4!!\ne2e4\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  ASSERT_EQ(GuideBookCount, 2);
  EXPECT_EQ(GuideEntry("", "d2d4")->frequency, 5);
  // One questioned move and two plain ones give -100 + 1 + 1 = -98. The line starting with ';'
  // does not count.
  EXPECT_EQ(GuideEntry("", "e2e4")->frequency, -98);
}

TEST_F(GuideBookTest, LineRecordsBothSidesAndOffersReplyWithWeight) {
  WriteTextFile("guidebook.txt", "e2e4! e7e5 g1f3\n");
  ASSERT_TRUE(LoadGuideBook("guidebook.txt"));
  ASSERT_EQ(GuideBookCount, 3);
  EXPECT_EQ(GuideEntry("", "e2e4")->frequency, 100);
  EXPECT_EQ(GuideEntry("e2e4", "e7e5")->frequency, 1);
  EXPECT_EQ(GuideEntry("e2e4 e7e5", "g1f3")->frequency, 1);

  Position pos = PositionAfter("e2e4");
  Move move = 0;
  std::string out = CaptureStdout([&] { move = ProbeBook(pos); });
  // The number shown is the frequency plus 20, here 1 + 20 = 21.
  EXPECT_EQ(out, "info string  e7e5 21  guide \n");
  EXPECT_EQ(move, MoveOf(pos, "e7e5"));
}

TEST_F(GuideBookTest, WordThatIsNoMoveEndsItsLine) {
  WriteTextFile("g.txt",
                "e2e4 e7e5 hello g1f3\n"
                "d2d4 d7d5 c1c5 g1f3\n"  // the bishop cannot get there
                "c2c4 c7c5 e1g1 g1f3\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  // Each line leaves the two moves before its bad word, 3 * 2 = 6. The g1f3 behind it is dropped
  // although it would be playable.
  EXPECT_EQ(GuideBookCount, 6);
  EXPECT_NE(GuideEntry("e2e4", "e7e5"), nullptr);
  EXPECT_NE(GuideEntry("d2d4", "d7d5"), nullptr);
  EXPECT_NE(GuideEntry("c2c4", "c7c5"), nullptr);
  EXPECT_EQ(GuideEntry("e2e4 e7e5", "g1f3"), nullptr);
}

TEST_F(GuideBookTest, QuestionMarkedMovesOnlyMeanSearchWithoutAskingTheMainBook) {
  WriteTextFile("bigbook.wtf", BookLine(KeyAfter(""), MoveOf(PositionAfter(""), "d2d4"), 500));
  LoadMainBook();
  ASSERT_EQ(MainBookCount, 1);
  WriteTextFile("g.txt", "e2e4?\nc2c4??\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  Position pos = PositionAfter("");
  // Starts at -1, so the 0 checked below must come from the probe.
  Move move = -1;
  std::string out = CaptureStdout([&] { move = ProbeBook(pos); });
  // The main book has d2d4 for this position, yet neither its move nor its report appears: a
  // position known to the guide is settled there, even without a playable move.
  EXPECT_EQ(out, "info string  e2e4?  c2c4?  guide \n");
  EXPECT_EQ(move, 0);
}

TEST_F(GuideBookTest, WeightedDrawKeepsEarlierCandidateOnTies) {
  std::string text = "e2e4!\n";
  // Twenty-five plain lines give frequency 25 and so the weight 45, against 120 for the marked
  // e2e4.
  for (int i = 0; i < 25; i++) text += "d2d4\n";
  WriteTextFile("g.txt", text);
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  Position pos = PositionAfter("");
  struct Case {
    std::vector<int> numbers;  // draws are number % weight + 1
    const char* chosen;
  };
  const Case cases[] = {
      {{0, 44}, "d2d4"},    // 1 against 45
      {{119, 44}, "e2e4"},  // 120 against 45
      {{44, 44}, "e2e4"},   // 45 against 45: the earlier one
      {{164, 44}, "e2e4"},  // 164 % 120 + 1 = 45 against 45
  };
  for (const Case& c : cases) {
    // Numbers are used in the order of the candidates, one for each.
    ScriptRandom(c.numbers);
    Move move = 0;
    std::string out = CaptureStdout([&] { move = ProbeBook(pos); });
    EXPECT_EQ(out, "info string  e2e4 120  d2d4 45  guide \n");
    EXPECT_EQ(move, MoveOf(pos, c.chosen)) << c.numbers[0];
  }
}

TEST_F(GuideBookTest, UnknownPositionGoesOnToTheMainBook) {
  WriteTextFile("g.txt", "e2e4\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  Position pos = PositionAfter("d2d4");
  // The guide knows just the start position. For an unknown one it prints no line of its own, and
  // with nothing in the main book either the move is 0.
  EXPECT_EQ(CaptureStdout([&] { EXPECT_EQ(ProbeBook(pos), 0); }), "");
}

TEST_F(GuideBookTest, MissingFileKeepsTheCurrentGuideBook) {
  WriteTextFile("g.txt", "e2e4\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  EXPECT_FALSE(LoadGuideBook("nosuch.txt"));
  EXPECT_EQ(GuideBookCount, 1);
  WriteTextFile("h.txt", "d2d4 d7d5\n");
  ASSERT_TRUE(LoadGuideBook("h.txt"));
  EXPECT_EQ(GuideBookCount, 2);
  // The second file replaces the first table instead of adding to it.
  EXPECT_EQ(GuideEntry("", "e2e4"), nullptr);
}

TEST_F(GuideBookTest, BookOptionOpensOnlyFilesInsideTheBooksFolder) {
  ASSERT_EQ(mkdir("books", 0755), 0);
  ASSERT_EQ(mkdir("books/sub", 0755), 0);
  // Nineteen letters are accepted and twenty are not. Cutting name20 to nineteen letters would
  // give name19, whose file exists, so a load from a shortened name would show up.
  const std::string name19(19, 'n'), name20(20, 'n'), name40(40, 'x');
  WriteTextFile("books/tournament.txt", "e2e4\n");
  WriteTextFile("books/" + name19 + ".txt", "e2e4\n");
  WriteTextFile("books/" + name20 + ".txt", "e2e4\n");
  WriteTextFile("books/" + name40 + ".txt", "e2e4\n");
  WriteTextFile("books/a..b.txt", "e2e4\n");
  WriteTextFile("books/sub/x.txt", "e2e4\n");
  WriteTextFile("evil.txt", "e2e4\n");
  // This file exists so that the empty name is seen to be refused for itself and not for want of a
  // file.
  WriteTextFile("books/.txt", "e2e4\n");
  struct Case {
    std::string value;
    bool loads;
  };
  const Case cases[] = {
      {"tournament", true}, {name19, true},     {"nosuch", false}, {name20, false}, {name40, false},
      {"a..b", false},      {"../evil", false}, {"sub/x", false},  {"", false},
  };
  for (const Case& c : cases) {
    // Every case starts from a table with d2d4 alone. Afterwards either e2e4 has replaced it or
    // the old table is still there.
    WriteTextFile("g.txt", "d2d4\n");
    ASSERT_TRUE(LoadGuideBook("g.txt"));
    SetBookOption(c.value.c_str());
    EXPECT_EQ(GuideEntry("", "e2e4") != nullptr, c.loads) << c.value;
    EXPECT_EQ(GuideEntry("", "d2d4") == nullptr, c.loads) << c.value;
    // The option keeps the given text, cut to its buffer, even when no book was loaded.
    EXPECT_EQ(std::string(Options.book_name), c.value.substr(0, NAME_SIZE - 1));
  }
}

TEST_F(GuideBookTest, FullTableTakesNoNewEntriesButKeepsCounting) {
  // Lines of 48 plies fit the 249-character line; 1200 of them hold far more
  // than 48000 distinct (position, move) pairs.
  auto lines = RandomPlayouts(1200, 48, 48, 7);
  std::string text = "e2e4\n";
  // Counts the two lines written by hand, one before and one after the random lines.
  int e4_lines = 2;
  for (const auto& line : lines) {
    // A move of four letters and a space takes five characters, so 48 of them need 240.
    for (const auto& word : line) text += word + " ";
    text += "\n";
    if (line[0] == "e2e4") e4_lines++;
  }
  // Arrives when the table is full. Its entry exists since the first line, so the frequency must
  // still rise.
  text += "e2e4\n";
  WriteTextFile("g.txt", text);
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  EXPECT_EQ(GuideBookCount, GUIDE_BOOK_SIZE);
  EXPECT_EQ(GuideEntry("", "e2e4")->frequency, e4_lines);
}

}  // namespace
