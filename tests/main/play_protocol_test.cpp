// The go command with the files of a working directory: the configuration
// file's user mode, guide and main books, book verification, and the book
// built by "feedbook" and played back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "support/engine_process.h"
#include "support/transcript.h"

namespace {

std::string LastLine(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  return lines.empty() ? "" : lines.back();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// A main-book line for the position after the given moves.
std::string BookLine(const std::vector<const char*>& before, const char* move, int frequency) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (const char* m : before) PlayGameMove(pos, m);
  Move word = TextToMove(pos, move);
  return std::to_string(BookKey(pos)) + ", " + std::to_string(word) + ", " +
         std::to_string(frequency) + " \n";
}

// The static evaluation of the position after the moves, from the side to
// move's view, with the default weights: the score a book move is shown with.
int StaticScore(const std::vector<const char*>& moves) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (const char* m : moves) PlayGameMove(pos, m);
  AssignSidePercentages(pos.side_to_move);
  return Evaluate(pos, -SCORE_INFINITE, SCORE_INFINITE);
}

TEST(PlayProtocol, NormalModeAnnouncesLevelsAndNamesThemAfterASearch) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/tarvik.ini",
            "user normal\nplaystrength var Club var GM\nplaystyle var Tarvik var solid\n"
            "bookstyle var wide\n");
  std::string out = RunEngine(
      "uci\ngo depth 2\nsetoption name Strength value Club\nsetoption name Style value solid\n"
      "go depth 1\n",
      nullptr, {}, dir);
  EXPECT_NE(out.find("option name Strength type combo var Club var GM default GM\n"),
            std::string::npos);
  EXPECT_NE(out.find("option name Style type combo var Tarvik var solid default Tarvik\n"),
            std::string::npos);
  EXPECT_NE(out.find("option name Book type combo var wide default tournament\n"),
            std::string::npos);
  EXPECT_EQ(out.find("option name Queen"), std::string::npos);
  // Before a level or style is chosen, the line names the announced defaults.
  EXPECT_NE(out.find("info string Searched by Tarvik, level GM, style Tarvik\nbestmove "),
            std::string::npos);
  EXPECT_NE(out.find("info string Searched by Tarvik, level Club, style solid\nbestmove "),
            std::string::npos);
}

TEST(PlayProtocol, GuideBookAnswersGoUnlessAnalysing) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/guidebook.txt", "; guide\ne2e4! e7e5 g1f3\n");
  std::vector<std::string> lines = Lines(RunEngine("go\n", nullptr, {}, dir));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info string  e2e4 120  guide ");
  // A book move comes with the static evaluation as its score.
  EXPECT_EQ(lines[1], "info depth 0 score cp " + std::to_string(StaticScore({})) + " pv e2e4");
  EXPECT_EQ(lines[2], "bestmove e2e4");
  // After 1.e4 the guide offers e7e5 with weight 1 + 20.
  EXPECT_EQ(RunEngine("position startpos moves e2e4\ngo\n", nullptr, {}, dir),
            "info string  e7e5 21  guide \ninfo depth 0 score cp " +
                std::to_string(StaticScore({"e2e4"})) + " pv e7e5\nbestmove e7e5\n");
  // Analyse skips the books and searches.
  std::string analysed =
      RunEngine("setoption name Analyse value true\ngo depth 2\n", nullptr, {}, dir);
  EXPECT_EQ(analysed.find("guide"), std::string::npos);
  EXPECT_NE(analysed.find("info depth 2"), std::string::npos);
}

TEST(PlayProtocol, QuestionMarkedGuideMovesMakeGoSearch) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/guidebook.txt", "a2a3?\nh2h3?\n");
  std::string out = RunEngine("go depth 2\n", nullptr, {}, dir);
  EXPECT_EQ(Lines(out)[0], "info string  a2a3?  h2h3?  guide ");
  EXPECT_NE(out.find("info depth 2"), std::string::npos);
}

TEST(PlayProtocol, BookOptionSwitchesTheGuideBook) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/guidebook.txt", "e2e4\n");
  mkdir((dir + "/books").c_str(), 0755);
  WriteFile(dir + "/books/queen.txt", "d2d4\n");
  std::string out = RunEngine(
      "setoption name Book value queen\ngo\nsetoption name Book value nothere\ngo\n"
      "setoption name Book value ../guidebook\ngo\n",
      nullptr, {}, dir);
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 9u);
  // A name with no file, or one that would leave "books/", keeps the current guide.
  EXPECT_EQ(lines[2], "bestmove d2d4");
  EXPECT_EQ(lines[5], "bestmove d2d4");
  EXPECT_EQ(lines[8], "bestmove d2d4");
}

TEST(PlayProtocol, BookMoveDuringPonderWaitsForPonderhit) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/guidebook.txt", "e2e4 e7e5\n");
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, "position startpos moves e2e4");
  SendLine(e, "go ponder wtime 10000 btime 10000");
  std::string line;
  ASSERT_TRUE(ReadLine(e, line, 10000));
  EXPECT_EQ(line, "info string  e7e5 21  guide ");
  EXPECT_FALSE(ReadLine(e, line, 500)) << line;  // no bestmove yet
  SendLine(e, "isready");
  ASSERT_TRUE(ReadLine(e, line, 5000));
  EXPECT_EQ(line, "readyok");
  SendLine(e, "ponderhit");
  ASSERT_TRUE(ReadLine(e, line, 5000));
  EXPECT_EQ(line, "info depth 0 score cp " + std::to_string(StaticScore({"e2e4"})) + " pv e7e5");
  ASSERT_TRUE(ReadLine(e, line, 5000));
  EXPECT_EQ(line, "bestmove e7e5");
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(PlayProtocol, MainBookReportAndChoice) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/bigbook.wtf",
            BookLine({}, "e2e4", 3000) + BookLine({}, "a2a3", 99) + BookLine({"e2e4"}, "c7c5", 10));
  std::string out = RunEngine("go\n", nullptr, {}, dir);
  const std::string scored =
      "info depth 0 score cp " + std::to_string(StaticScore({})) + " pv e2e4\n";
  EXPECT_EQ(out, "info string e2e4 3000 \ninfo string a2a3 infrequent  0 \n" + scored +
                     "bestmove e2e4\n");
  // A legal move into a book position that is no candidate here is reported.
  WriteFile(dir + "/bigbook.wtf", BookLine({}, "e2e4", 5) + BookLine({"d2d4"}, "d7d5", 5));
  out = RunEngine("go\n", nullptr, {}, dir);
  EXPECT_EQ(out, "info string e2e4 5 \ninfo string missing d2d4\n" + scored + "bestmove e2e4\n");
}

TEST(PlayProtocol, VerifyBookJudgesCandidatesBySearches) {
  std::string dir = MakeTempDir();
  // 1.e4 e5 2.Nf3 Nc6: a sound move and a blunder that gives a knight for a pawn.
  std::vector<const char*> line = {"e2e4", "e7e5", "g1f3", "b8c6"};
  WriteFile(dir + "/bigbook.wtf", BookLine(line, "f1b5", 400) + BookLine(line, "f3e5", 400));
  // The verification searches poll the input, so it stays open until the move.
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, "position startpos moves e2e4 e7e5 g1f3 b8c6");
  SendLine(e, "setoption name VerifyBook value true");
  SendLine(e, "go wtime 100000 btime 100000");
  std::string out, l;
  while (ReadLine(e, l, 120000)) {
    out += l + "\n";
    if (l.compare(0, 9, "bestmove ") == 0) break;
  }
  EXPECT_EQ(StopEngine(e), 0);
  const std::regex verdict(
      "info string (f1b5|f3e5) freq  400 floor +-?\\d+ val +-?\\d+ delta +-?\\d+ (bad )?(drop )?");
  int verdicts = 0;
  for (const std::string& v : Lines(out))
    if (v.compare(0, 12, "info string ") == 0 && v.find(" freq ") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(v, verdict)) << v;
      EXPECT_EQ(v.compare(0, 16, "info string f3e5") != 0 || v.find("drop ") != std::string::npos,
                true)
          << "the blunder is dropped: " << v;
      verdicts++;
    }
  EXPECT_NE(out.find("bestmove f1b5"), std::string::npos) << out;
  EXPECT_EQ(verdicts, 2) << out;
  EXPECT_EQ(LastLine(out).compare(0, 9, "bestmove "), 0);
}

// A feed file of opening lines, made into a main book by "feedbook", then
// used as "bigbook.wtf": "go" plays only moves of those lines.
TEST(PlayProtocol, FedBookIsPlayedBack) {
  std::string dir = MakeTempDir();
  std::mt19937 rng(17);
  std::map<uint64_t, std::set<std::string>> book_moves;  // position key -> moves
  std::vector<std::vector<std::string>> games;
  std::string feed;
  for (int g = 0; g < 3000; g++) {
    Position pos;
    SetupFromFen(pos, START_FEN);
    std::vector<std::string> moves;
    int plies = 4 + rng() % 6;
    for (int p = 0; p < plies; p++) {
      Move legal[MAX_MOVES];
      int n = GenerateLegalMoves(pos, legal);
      if (n == 0) break;
      // Few choices per position so that positions repeat across lines.
      char text[6];
      MoveToText(legal[rng() % (n < 3 ? n : 3)], text);
      book_moves[pos.key].insert(text);
      moves.push_back(text);
      PlayGameMove(pos, text);
    }
    games.push_back(moves);
    for (size_t i = 0; i < moves.size(); i++) feed += (i ? " " : "") + moves[i];
    feed += "\n";
  }
  WriteFile(dir + "/feed.txt", feed);
  long long start = NowMs();
  std::string out = RunEngine("feedbook\n", nullptr, {}, dir);
  std::fprintf(stderr, "feedbook of 3000 lines: %lld ms\n", NowMs() - start);
  EXPECT_NE(out.find("Sorting book moves"), std::string::npos);
  ASSERT_EQ(std::rename((dir + "/newbook.wtf").c_str(), (dir + "/bigbook.wtf").c_str()), 0);

  // Ask from positions along some of the lines; every answer is a fed move.
  std::string input;
  std::vector<uint64_t> keys;
  for (int g = 0; g < 40; g++) {
    const std::vector<std::string>& moves = games[g];
    size_t upto = rng() % moves.size();
    input += "position startpos moves";
    Position pos;
    SetupFromFen(pos, START_FEN);
    for (size_t i = 0; i < upto; i++) {
      input += " " + moves[i];
      PlayGameMove(pos, moves[i].c_str());
    }
    input += "\ngo\n";
    keys.push_back(pos.key);
  }
  size_t k = 0;
  for (const std::string& l : Lines(RunEngine(input, nullptr, {}, dir))) {
    if (l.compare(0, 9, "bestmove ") != 0) continue;
    ASSERT_LT(k, keys.size());
    EXPECT_EQ(book_moves[keys[k]].count(l.substr(9)), 1u) << l;
    k++;
  }
  EXPECT_EQ(k, keys.size());
}

}  // namespace
