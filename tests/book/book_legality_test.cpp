// Book moves that ignore a check. Such a move is pseudo-legal, and the move
// after it may capture the king; the position without a king that follows
// made move generation read outside its tables. The readers end a line at
// such a move, and no probe offers one, so neither the book doctor nor the
// verification search ever plays it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "book/book_fixture.h"
#include "settings/settings.h"

namespace {

class BookLegalityTest : public BookTest {};

// 1.e4 f6 2.Qh5+: a7a6 ignores the check, h5e8 would then take the king.
const char kCheckIgnored[] = "e2e4 f7f6 d1h5 a7a6 h5e8 e8d8\n";
const char kBeforeCheck[] = "e2e4 f7f6 d1h5";

// Writes and loads a main book of (position, move text, frequency) rows in
// key order; the position is given as the moves from the start, and the
// moves are played without a legality test.
void LoadBook(const std::vector<std::pair<std::string, std::pair<const char*, int>>>& rows) {
  std::vector<std::pair<uint64_t, std::string>> lines;
  for (const auto& row : rows) {
    Position pos;
    SetupFromFen(pos, START_FEN);
    std::string moves = row.first, word;
    for (size_t at = 0; at <= moves.size(); at++) {
      if (at < moves.size() && moves[at] != ' ') {
        word += moves[at];
        continue;
      }
      if (word.empty()) continue;
      UndoInfo undo;
      MakeMove(pos, MoveOf(pos, word.c_str()), undo);
      word.clear();
    }
    lines.emplace_back(BookKey(pos),
                       BookLine(BookKey(pos), MoveOf(pos, row.second.first), row.second.second));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line.second;
  WriteTextFile("bigbook.wtf", text);
  LoadMainBook();
  ASSERT_EQ(MainBookCount, (int)rows.size());
}

TEST_F(BookLegalityTest, ReadersEndTheLineAtAMoveThatIgnoresACheck) {
  WriteTextFile("g.txt", kCheckIgnored);
  ASSERT_TRUE(LoadGuideBook("g.txt"));
  EXPECT_EQ(GuideBookCount, 3);

  WriteTextFile("feed.txt", kCheckIgnored);
  CaptureStdout(FeedBookCommand);
  EXPECT_EQ(MainBookCount, 3);
  const std::string written = ReadTextFile("newbook.wtf");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
}

TEST_F(BookLegalityTest, ProbesOfferNoMoveThatIgnoresACheck) {
  LoadBook({{kBeforeCheck, {"a7a6", 3000}}, {kBeforeCheck, {"g7g6", 10}}});
  Position pos = PositionAfter(kBeforeCheck);
  const Move g7g6 = MoveOf(pos, "g7g6");
  // The guide book's entry is skipped, so the main book is asked.
  GuideBook[0] = BookEntry{BookKey(pos), MoveOf(pos, "a7a6"), 5};
  GuideBookCount = 1;
  for (int verify = 0; verify <= 1; verify++) {
    Options.verify_book = verify;
    Move move = 0;
    const std::string out = CaptureStdout([&] { move = ProbeBook(pos); });
    EXPECT_EQ(move, g7g6) << "verify " << verify;
    EXPECT_EQ(out.find("a7a6"), std::string::npos) << out;
    EXPECT_EQ(BookKey(pos), KeyAfter(kBeforeCheck));
  }
}

TEST_F(BookLegalityTest, DoctorPlaysNoMoveThatIgnoresACheck) {
  const std::string ignored = std::string(kBeforeCheck) + " a7a6";
  LoadBook({{"", {"e2e4", 10}},
            {"e2e4", {"f7f6", 10}},
            {"e2e4 f7f6", {"d1h5", 10}},
            {kBeforeCheck, {"a7a6", 10}},
            {ignored, {"h5e8", 10}},
            {ignored + " h5e8", {"e8d8", 10}},
            {std::string(kBeforeCheck) + " g7g6", {"h5g6", 10}}});
  Position game = PositionAfter("");
  const std::string out = CaptureStdout([&] { BookDoctorCommand(game); });
  EXPECT_NE(out.find("\ne2e4 f7f6 d1h5 info string missing g7g6\n"), std::string::npos) << out;
  EXPECT_EQ(ReadTextFile("doctor.txt"), "\ne2e4 f7f6 d1h5 ");
  EXPECT_EQ(BookKey(game), KeyAfter(kBeforeCheck));
}

}  // namespace
