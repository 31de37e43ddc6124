// The typed book tools: "split", "feedbook" and "bookdoctor", with their
// files and terminal output.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "book/book_fixture.h"
#include "settings/settings.h"

namespace {

class BookCommandsTest : public BookTest {};

// Each %s takes the progress text of one feed file. The headings are printed even for a file that
// does not exist.
const char kFeedHeadings[] =
    "Feeding book moves for both sides\n%s"
    "\nFeeding book moves for white only\n%s"
    "\nFeeding book moves for black only\n%s"
    "\nSorting book moves\n";

// The default sort text is what the tests expect when more than one entry is sorted. With a single
// entry the sort prints nothing, so those cases pass an empty string.
std::string FeedOutput(const char* both, const char* white, const char* black,
                       const char* sort = "0   \r") {
  char text[1024];
  std::snprintf(text, sizeof(text), kFeedHeadings, both, white, black);
  return std::string(text) + sort;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; i++) out += text;
  return out;
}

// Frequency of the main-book entry (position after moves, move), -1 if none.
int Frequency(const std::string& moves, const char* move) {
  Position pos = PositionAfter(moves);
  // A deleted entry has its key set to 0, so it does not match its old position and counts as
  // absent.
  for (int i = 0; i < MainBookCount; i++)
    if (MainBook[i].key == BookKey(pos) && MainBook[i].move == MoveOf(pos, move))
      return MainBook[i].frequency;
  return -1;
}

// Makes a single line. A test that joins lines of different positions puts them in key order
// itself before loading.
std::string Line(const std::string& moves, const char* move, int frequency) {
  Position pos = PositionAfter(moves);
  return BookLine(BookKey(pos), MoveOf(pos, move), frequency);
}

TEST_F(BookCommandsTest, SplitSpacesOutEveryFourthCharacter) {
  // The comment line and the empty line are dropped from both outputs. The last line has no line
  // break, and none is added.
  WriteTextFile("dense.txt", ";e2e4e7e5\ne2e4e7e5g1f3b8c6\n\nd2d4d7d5");
  WriteTextFile("loose.txt", "old contents\n");
  EXPECT_EQ(CaptureStdout(SplitCommand), "e2e4e7e5g1f3b8c6\nd2d4d7d5");
  // The space also follows the last group of a line, and the old contents are replaced rather than
  // extended.
  EXPECT_EQ(ReadTextFile("loose.txt"), "e2e4 e7e5 g1f3 b8c6 \nd2d4 d7d5 ");
}

TEST_F(BookCommandsTest, SplitWithoutDenseFileDoesNothing) {
  EXPECT_EQ(CaptureStdout(SplitCommand), "");
  struct stat info;
  // A nonzero result means that no file was created, not even an empty one.
  EXPECT_NE(stat("loose.txt", &info), 0);
}

TEST_F(BookCommandsTest, SplitThatCannotCreateLooseFileStillEchoesAndSaysSo) {
  WriteTextFile("dense.txt", "e2e4e7e5\n");
  // A directory with the file's name makes opening it for writing fail, even for a user whom file
  // permissions would not stop.
  ASSERT_EQ(mkdir("loose.txt", 0755), 0);
  EXPECT_EQ(CaptureStdout(SplitCommand), "e2e4e7e5\nloose.txt could not be written\n");
}

TEST_F(BookCommandsTest, FeedFileDecidesWhoseMovesAreRecorded) {
  const char* three = "Adding line no. 3\r";
  struct Case {
    const char* file;
    std::vector<std::string> book;  // the lines of "newbook.wtf", in any order
    std::string output;
  };
  const Case cases[] = {
      {"feed.txt", {Line("", "e2e4", 3), Line("e2e4", "e7e5", 3)}, FeedOutput(three, "", "")},
      {"feed_white.txt", {Line("", "e2e4", 3)}, FeedOutput("", three, "", "")},
      {"feed_black.txt", {Line("e2e4", "e7e5", 3)}, FeedOutput("", "", three, "")},
  };
  for (const Case& c : cases) {
    // The cases share one directory and one book in memory. Without this reset the counts would go
    // on from 3, a feed file left over would be read again, and the new book would be appended to
    // the old one.
    MainBookCount = 0;
    std::remove("feed.txt"), std::remove("feed_white.txt"), std::remove("feed_black.txt");
    std::remove("newbook.wtf");
    WriteTextFile(c.file, "e2e4 e7e5\ne2e4 e7e5\ne2e4 e7e5\n");
    EXPECT_EQ(CaptureStdout(FeedBookCommand), c.output) << c.file;
    // The keys are random numbers, so the key order of the lines is not known here.
    const std::string book = ReadTextFile("newbook.wtf");
    // Finding each expected line and then matching the total size proves that the file holds
    // nothing else, whatever the order.
    size_t size = 0;
    for (const std::string& line : c.book) {
      EXPECT_NE(book.find(line), std::string::npos) << c.file;
      size += line.size();
    }
    EXPECT_EQ(book.size(), size) << c.file;
  }
}

TEST_F(BookCommandsTest, WhiteFileRecordsOnlyWhiteMovesOfLongLines) {
  WriteTextFile("feed_white.txt", "e2e4 e7e5 g1f3 b8c6 f1b5\n");
  CaptureStdout(FeedBookCommand);
  // Plies 1, 3 and 5 are recorded. The black moves are still played, since the later white moves
  // are stored under the positions they lead to.
  EXPECT_EQ(MainBookCount, 3);
  EXPECT_EQ(Frequency("", "e2e4"), 1);
  EXPECT_EQ(Frequency("e2e4 e7e5", "g1f3"), 1);
  EXPECT_EQ(Frequency("e2e4 e7e5 g1f3 b8c6", "f1b5"), 1);
  EXPECT_EQ(Frequency("e2e4", "e7e5"), -1);
}

TEST_F(BookCommandsTest, ProgressEveryHundredLinesAndAtTheEnd) {
  std::string text;
  // Comment lines count towards the progress number but feed nothing: i = 0, 7, ..., 245 makes 36
  // comments, which leaves 214 entries for d2d4.
  for (int i = 0; i < 250; i++) text += i % 7 == 0 ? ";comment\n" : "d2d4 d7d5\n";
  WriteTextFile("feed.txt", text);
  EXPECT_EQ(CaptureStdout(FeedBookCommand),
            FeedOutput("Adding line no. 100\rAdding line no. 200\rAdding line no. 250\r", "", ""));
  EXPECT_EQ(Frequency("", "d2d4"), 250 - 36);
}

TEST_F(BookCommandsTest, DoubleXDeletesTheEntry) {
  WriteTextFile("bigbook.wtf", Line("", "e2e4", 40) + Line("", "d2d4", 5));
  LoadMainBook();
  WriteTextFile("feed.txt", "e2e4xx e7e5\n");
  CaptureStdout(FeedBookCommand);
  // Deletion keeps the slot, so the three entries are the deleted one, d2d4 and the new e7e5. Key
  // 0 sorts the deleted one to the front. The move is still played, as e7e5 is stored after it.
  ASSERT_EQ(MainBookCount, 3);
  Position start = PositionAfter("");
  EXPECT_EQ(MainBook[0].key, 0u);
  EXPECT_EQ(MainBook[0].move, MoveOf(start, "e2e4"));
  EXPECT_EQ(MainBook[0].frequency, 928);
  std::string book = ReadTextFile("newbook.wtf");
  // A 64-bit key has at most 20 digits, so 25 characters cover the key and at least the start of
  // the move number.
  EXPECT_EQ(book.find(Line("", "e2e4", 40).substr(0, 25)), std::string::npos);
  EXPECT_NE(book.find(Line("", "d2d4", 5)), std::string::npos);
  EXPECT_NE(book.find(Line("e2e4", "e7e5", 1)), std::string::npos);
  // The sizes add up to two lines, so the deleted entry is not written in any form.
  EXPECT_EQ(book.size(), Line("", "d2d4", 5).size() + Line("e2e4", "e7e5", 1).size());
}

TEST_F(BookCommandsTest, DeletedEntryIsGoneForLaterWords) {
  WriteTextFile("bigbook.wtf", Line("", "e2e4", 40));
  LoadMainBook();
  // The second xx finds nothing to delete; the plain word starts afresh.
  WriteTextFile("feed.txt", "e2e4xx\ne2e4xx\ne2e4\ne2e4\n");
  CaptureStdout(FeedBookCommand);
  // One deleted slot and one fresh entry: the second xx adds nothing, and the two plain words
  // count 1, then 2.
  ASSERT_EQ(MainBookCount, 2);
  EXPECT_EQ(MainBook[0].key, 0u);
  EXPECT_EQ(MainBook[0].frequency, 928);
  EXPECT_EQ(Frequency("", "e2e4"), 2);
  EXPECT_EQ(ReadTextFile("newbook.wtf"), Line("", "e2e4", 2));
}

TEST_F(BookCommandsTest, PlainWordsStopCountingAbove20000) {
  struct Case {
    int before;
    const char* word;
    int after;
  };
  const Case cases[] = {
      {20001, "e2e4", 20001},  {20001, "e2e4!", 20101},  {20000, "e2e4", 20001},
      {20001, "e2e4?", 19901}, {25000, "e2e4!!", 25900}, {20001, "e2e4??", 15101},
  };
  for (const Case& c : cases) {
    WriteTextFile("bigbook.wtf", Line("", "e2e4", c.before));
    LoadMainBook();
    WriteTextFile("feed.txt", std::string(c.word) + "\n");
    CaptureStdout(FeedBookCommand);
    EXPECT_EQ(Frequency("", "e2e4"), c.after) << c.before << " " << c.word;
  }
}

TEST_F(BookCommandsTest, SecondRunAppendsACompleteBook) {
  WriteTextFile("feed.txt", "g1f3\n");
  CaptureStdout(FeedBookCommand);
  CaptureStdout(FeedBookCommand);
  // The book stays in memory between the runs, so the second one counts g1f3 up to 2 and writes
  // the whole book again behind the first copy.
  EXPECT_EQ(ReadTextFile("newbook.wtf"), Line("", "g1f3", 1) + Line("", "g1f3", 2));
}

TEST_F(BookCommandsTest, UnwritableNewBookIsReportedAndTheBookStaysFed) {
  ASSERT_EQ(mkdir("newbook.wtf", 0755), 0);
  WriteTextFile("feed.txt", "e2e4 e7e5\nd2d4\n");
  EXPECT_EQ(CaptureStdout(FeedBookCommand),
            FeedOutput("Adding line no. 2\r", "", "") + "newbook.wtf could not be written\n");
  ASSERT_EQ(MainBookCount, 3);
  EXPECT_EQ(Frequency("e2e4", "e7e5"), 1);
  // The entries are sorted in memory even though the file could not be written.
  for (int i = 1; i < MainBookCount; i++) EXPECT_LE(MainBook[i - 1].key, MainBook[i].key);
}

TEST_F(BookCommandsTest, FullMainBookTakesNoNewEntries) {
  Position start = PositionAfter("");
  // The filler keys 1, 2, 3 and so on keep the array in ascending order, with the start position's
  // entry placed last.
  for (int i = 0; i < MAIN_BOOK_SIZE - 1; i++) MainBook[i] = BookEntry{(uint64_t)i + 1, 14092, 1};
  MainBook[MAIN_BOOK_SIZE - 1] = BookEntry{BookKey(start), MoveOf(start, "e2e4"), 5};
  MainBookCount = MAIN_BOOK_SIZE;
  ASSERT_EQ(mkdir("newbook.wtf", 0755), 0);  // spare the test a 30 MB file
  WriteTextFile("feed.txt", "e2e4 e7e5\n");
  CaptureStdout(FeedBookCommand);
  EXPECT_EQ(MainBookCount, MAIN_BOOK_SIZE);
  // An existing entry can still be counted up, from 5 to 6; only the new e7e5 finds no room.
  EXPECT_EQ(Frequency("", "e2e4"), 6);
  EXPECT_EQ(Frequency("e2e4", "e7e5"), -1);
}

const char kDoctorBanner[] =
    "Book doctor launched. It looks for a line that might need Your decision and saves it to "
    "doctor.txt\n";

TEST_F(BookCommandsTest, DoctorWithEmptyBooksWritesTenThousandEmptyLines) {
  // The game begins after e2e4 to show that the command puts it back to the start position.
  Position game = PositionAfter("e2e4");
  EXPECT_EQ(CaptureStdout([&] { BookDoctorCommand(game); }), kDoctorBanner + Repeat("\n", 10000));
  EXPECT_EQ(ReadTextFile("doctor.txt"), Repeat("\n", 10000));
  EXPECT_EQ(BookKey(game), KeyAfter(""));
}

TEST_F(BookCommandsTest, DoctorAsksNoBookInAnalyseMode) {
  WriteTextFile("bigbook.wtf", Line("", "e2e4", 10));
  LoadMainBook();
  WriteTextFile("doctor.txt", "earlier\n");
  Options.analyse = 1;
  Position game = PositionAfter("");
  CaptureStdout([&] { BookDoctorCommand(game); });
  // The book holds e2e4, yet each line stays empty. The file is appended to, so the earlier text
  // survives.
  EXPECT_EQ(ReadTextFile("doctor.txt"), "earlier\n" + Repeat("\n", 10000));
}

TEST_F(BookCommandsTest, DoctorPlaysBookLinesToTheirEnd) {
  WriteTextFile("bigbook.wtf", Line("", "e2e4", 10));
  LoadMainBook();
  Position game = PositionAfter("");
  CaptureStdout([&] { BookDoctorCommand(game); });
  EXPECT_EQ(ReadTextFile("doctor.txt"), Repeat("\ne2e4 ", 10000));
  // The caller's position is left where the last line ended.
  EXPECT_EQ(BookKey(game), KeyAfter("e2e4"));
}

TEST_F(BookCommandsTest, DoctorStopsAtARareMove) {
  std::string book = Line("", "e2e4", 3000);
  std::string replies = Line("e2e4", "e7e5", 3000) + Line("e2e4", "c7c5", 99);
  // Both replies share one key, so only the two groups need ordering; which comes first depends on
  // the keys.
  WriteTextFile("bigbook.wtf",
                BookKey(PositionAfter("")) < KeyAfter("e2e4") ? book + replies : replies + book);
  LoadMainBook();
  // With an empty script each draw is 0, which makes the choice between e7e5 and c7c5 repeatable.
  ScriptRandom({});
  Position game = PositionAfter("");
  EXPECT_EQ(CaptureStdout([&] { BookDoctorCommand(game); }),
            std::string(kDoctorBanner) + "\ne2e4 c7c5 infrequent ");
  EXPECT_EQ(ReadTextFile("doctor.txt"), "\ne2e4 ");
  // The chosen e7e5 has been played on the board, although the saved line stops before it.
  EXPECT_EQ(BookKey(game), KeyAfter("e2e4 e7e5"));
}

TEST_F(BookCommandsTest, DoctorStopsAtAMissingMove) {
  // The position after g1f3 is in the book, but g1f3 is not among the start position's moves. That
  // gap is what the doctor reports.
  std::string a = Line("", "e2e4", 3000), b = Line("g1f3", "g8f6", 10);
  WriteTextFile("bigbook.wtf", KeyAfter("") < KeyAfter("g1f3") ? a + b : b + a);
  LoadMainBook();
  Position game = PositionAfter("");
  EXPECT_EQ(CaptureStdout([&] { BookDoctorCommand(game); }),
            std::string(kDoctorBanner) + "\ninfo string missing g1f3\n");
  EXPECT_EQ(ReadTextFile("doctor.txt"), "\n");
}

TEST_F(BookCommandsTest, DoctorEndsABookThatGoesRoundInACircle) {
  // The four knight moves lead back to the start position, where the book offers g1f3 again, so
  // the line would never run out of moves.
  WriteTextFile("g.txt", "g1f3 g8f6 f3g1 f6g8 g1f3\n");
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  Position game = PositionAfter("");
  CaptureStdout([&] { BookDoctorCommand(game); });
  const std::string doctor = ReadTextFile("doctor.txt");
  // Each move takes five characters with its space, so the line holds about a thousand moves or
  // more before it is cut off.
  ASSERT_GT(doctor.size(), 1000u * 5);
  EXPECT_EQ(doctor.substr(0, 21), "\ng1f3 g8f6 f3g1 f6g8 ");
  EXPECT_EQ(doctor.find('\n', 1), std::string::npos) << "one line only";
}

TEST_F(BookCommandsTest, DoctorWithoutItsFileSaysSoAndStillRuns) {
  ASSERT_EQ(mkdir("doctor.txt", 0755), 0);
  Position game = PositionAfter("");
  // The failure is only reported; the 10000 lines still go to the terminal.
  EXPECT_EQ(CaptureStdout([&] { BookDoctorCommand(game); }),
            std::string(kDoctorBanner) + "doctor.txt could not be opened\n" + Repeat("\n", 10000));
}

}  // namespace
