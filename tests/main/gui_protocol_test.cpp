// What chess interfaces and match managers send, as they send it: node
// limits, analysis until "stop", searchmoves, tiny and fallen clocks, very
// long move lists, CR LF line ends and tabs, option names in any case, the
// Ponder option, the fifty-move rule and the lines shown during a search.
// Time bounds are generous so that a slow, loaded machine passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/transcript.h"

namespace {

namespace fs = std::filesystem;

// The shipped data folder of the source tree, found from this file's path.
std::string DataDir() {
  return (fs::path(__FILE__).parent_path() / ".." / ".." / "data").lexically_normal().string();
}

// A copy of the shipped data folder without the main book, which the
// bigbook target may have written there: for the cases about the guide
// books alone.
std::string DataDirWithoutMainBook() {
  const std::string dir = MakeTempDir();
  fs::copy(DataDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(fs::path(dir) / "bigbook.wtf");
  return dir;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// The depth of an "info depth N ..." line, or -1.
int InfoDepth(const std::string& line) {
  std::smatch m;
  static const std::regex depth("info depth (\\d+) .*");
  return std::regex_match(line, m, depth) ? std::stoi(m[1]) : -1;
}

// The nodes of an "info depth ... nodes N ..." line, or -1.
long long InfoNodes(const std::string& line) {
  std::smatch m;
  static const std::regex nodes(".* nodes (\\d+) .*");
  return std::regex_match(line, m, nodes) ? std::stoll(m[1]) : -1;
}

// The output with the clock-dependent figures (time and node rate) blanked.
std::string WithoutTimes(const std::string& text) {
  static const std::regex times("(time|nps) \\d+");
  return std::regex_replace(text, times, "$1 _");
}

// The engine's reply to one command sequence, sent as an interface sends
// it: after a go command the next line waits for its bestmove (lines that
// arrive during a search are lost, and at end of input a running search
// ends the program). In a fresh empty folder unless another is given.
std::string Converse(const std::string& input, const std::string& folder = "") {
  const std::string dir = folder.empty() ? MakeTempDir() : folder;
  EngineProcess e;
  std::string out, line;
  if (StartEngine(e, dir)) {
    for (const std::string& command : Lines(input)) {
      SendLine(e, command);
      if (!StartsWith(command, "go ") && command != "go") continue;
      while (ReadLine(e, line, 60000)) {
        out += line + "\n";
        if (StartsWith(line, "bestmove")) break;
      }
    }
    // End of input, then whatever the engine still prints before it exits.
    close(e.to_engine);
    e.to_engine = -1;
    while (ReadLine(e, line, 60000)) out += line + "\n";
    StopEngine(e);
  }
  if (folder.empty()) fs::remove_all(dir);
  return out;
}

// ---- go nodes

TEST(GuiProtocol, NodeLimitEndsTheSearch) {
  // The announcement is an info string, and the search stops by itself:
  // a node budget is checked where the input is polled, every 4096 nodes,
  // and between iterations.
  const std::vector<std::string> lines = Lines(Converse("go nodes 20000\n"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "info string 20000 node limit");
  ASSERT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
  for (size_t i = 1; i + 1 < lines.size(); i++) {
    ASSERT_GE(InfoDepth(lines[i]), 1) << lines[i];
    EXPECT_LT(InfoNodes(lines[i]), 20000 + 4096) << lines[i];
  }
}

TEST(GuiProtocol, NodeLimitedSearchesRepeatExactly) {
  // Without a clock nothing but the position decides, so a node-limited
  // match is reproducible.
  const std::string input = "position startpos moves d2d4 g8f6\ngo nodes 30000\n";
  const std::string first = WithoutTimes(Converse(input));
  EXPECT_EQ(first, WithoutTimes(Converse(input)));
  EXPECT_NE(first.find("bestmove "), std::string::npos);
}

TEST(GuiProtocol, TinyNodeLimitStillCompletesTheFirstIteration) {
  for (const char* go : {"go nodes 1\n", "go nodes 0\n", "go nodes -5\n"}) {
    const std::vector<std::string> lines = Lines(Converse(go));
    ASSERT_GE(lines.size(), 3u) << go;
    for (size_t i = 1; i + 1 < lines.size(); i++) EXPECT_EQ(InfoDepth(lines[i]), 1) << lines[i];
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << go;
    EXPECT_NE(lines.back(), "bestmove 0000") << go;
  }
}

// ---- go infinite

struct HeldPosition {
  const char* name;
  const char* position;
  const char* bestmove;  // the move expected after "stop", or "" for any move
};

void PrintTo(const HeldPosition& p, std::ostream* os) {
  *os << p.name;
}

class InfiniteAnalysis : public testing::TestWithParam<HeldPosition> {};

// Whatever the search reaches (a depth cap, a mate, no move at all), the
// bestmove line waits for "stop"; meanwhile the engine stays responsive.
TEST_P(InfiniteAnalysis, AnswersOnlyAfterStop) {
  const HeldPosition& p = GetParam();
  const std::string dir = MakeTempDir();
  // A guide book that knows the start position: analysis never plays from it.
  WriteFile(dir + "/guidebook.txt", "e2e4 e7e5\n");
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, p.position);
  SendLine(e, "go infinite");
  std::vector<std::string> seen;
  EXPECT_TRUE(NoBestmoveFor(e, 700, &seen));
  for (const std::string& line : seen) EXPECT_EQ(line.find("guide"), std::string::npos) << line;
  SendLine(e, "isready");
  std::string line;
  ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 5000));
  EXPECT_TRUE(NoBestmoveFor(e, 300));
  line = StopSearch(e);
  ASSERT_FALSE(line.empty());
  if (p.bestmove[0] != 0) {
    EXPECT_TRUE(StartsWith(line + " ", std::string("bestmove ") + p.bestmove + " ")) << line;
  }
  EXPECT_TRUE(std::regex_match(
      line, std::regex("bestmove ([a-h][1-8][a-h][1-8][nbrq]?|0000)( ponder .*)?")))
      << line;
  EXPECT_EQ(StopEngine(e), 0);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    GuiProtocol, InfiniteAnalysis,
    testing::Values(
        HeldPosition{"BookPosition", "position startpos", ""},
        HeldPosition{"OneLegalMove", "position fen r6k/8/8/8/8/8/1P6/K7 w - - 0 1", "a1b1"},
        HeldPosition{"MateInOne", "position fen k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h8"},
        HeldPosition{"DeadDraw", "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1", ""},
        HeldPosition{"Checkmated", "position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "0000"},
        HeldPosition{"Stalemated", "position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1", "0000"}),
    [](const testing::TestParamInfo<HeldPosition>& param) {
      return std::string(param.param.name);
    });

TEST(GuiProtocol, InfiniteWithADepthSearchesToItThenWaits) {
  EngineProcess e;
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, "go depth 3 infinite wtime 1000 btime 1000");
  std::vector<std::string> seen;
  EXPECT_TRUE(NoBestmoveFor(e, 1500, &seen));
  int deepest = 0;
  for (const std::string& line : seen) deepest = std::max(deepest, InfoDepth(line));
  EXPECT_EQ(deepest, 3);
  EXPECT_FALSE(StopSearch(e).empty());
  EXPECT_EQ(StopEngine(e), 0);
  fs::remove_all(dir);
}

// ---- go searchmoves

TEST(GuiProtocol, SearchmovesRestrictsTheRoot) {
  const std::vector<std::string> lines = Lines(Converse("go depth 4 searchmoves a2a3 h2h3\n"));
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    const std::string pv = lines[i].substr(lines[i].find(" pv ") + 4);
    EXPECT_TRUE(StartsWith(pv, "a2a3 ") || StartsWith(pv, "h2h3 ")) << lines[i];
  }
  EXPECT_TRUE(lines.back() == "bestmove a2a3" || StartsWith(lines.back(), "bestmove a2a3 ") ||
              lines.back() == "bestmove h2h3" || StartsWith(lines.back(), "bestmove h2h3 "))
      << lines.back();
}

TEST(GuiProtocol, SearchmovesListEndsAtTheFirstWordThatIsNoMove) {
  const struct {
    const char* input;
    std::set<std::string> allowed;  // empty: every move
    int depth;                      // the depth the search reaches
  } cases[] = {
      // "depth" ends the list and is read as a token.
      {"go searchmoves g2g4 b1c3 depth 2\n", {"g2g4", "b1c3"}, 2},
      // An illegal move ends the list (empty: every move allowed) and is skipped.
      {"go searchmoves e7e5 depth 2\n", {}, 2},
      // One allowed move: searched to four plies, as a root with one legal move.
      {"go depth 9 searchmoves b1a3\n", {"b1a3"}, 4},
      {"go searchmoves f2f3 depth 1\n", {"f2f3"}, 4},
      // A repeated move counts once; words after the list are tokens again.
      {"go searchmoves f2f3 f2f3 a2a4 zz depth 1\n", {"f2f3", "a2a4"}, 1},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = Lines(Converse(c.input));
    ASSERT_GE(lines.size(), 2u) << c.input;
    int deepest = 0;
    for (const std::string& line : lines) deepest = std::max(deepest, InfoDepth(line));
    EXPECT_EQ(deepest, c.depth) << c.input;
    ASSERT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
    const std::string best = lines.back().substr(9, 4);
    if (!c.allowed.empty()) {
      EXPECT_EQ(c.allowed.count(best), 1u) << c.input << lines.back();
    }
  }
}

TEST(GuiProtocol, SearchmovesSkipsTheBook) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/guidebook.txt", "e2e4\n");
  const std::string out = RunEngine("go depth 2 searchmoves d2d4\n", nullptr, {}, dir);
  EXPECT_EQ(out.find("guide"), std::string::npos) << out;
  EXPECT_NE(out.find("bestmove d2d4"), std::string::npos) << out;
  fs::remove_all(dir);
}

// ---- clocks

// A go command with a clock ends after its first iteration when the clock
// leaves nothing to spend: a small clock with Analyse on, or a clock that
// the interface sends as negative once the flag has fallen.
TEST(GuiProtocol, ClockWithNoTimeLeftEndsAfterTheFirstIteration) {
  const char* const inputs[] = {
      "setoption name Analyse value true\ngo wtime 300 btime 300\n",
      "setoption name Analyse value true\ngo wtime 0 btime 0 movestogo 5\n",
      "go wtime -20 btime 5000\n",
      "position startpos moves e2e4\ngo wtime 5000 btime -1 binc 1000\n",
      "setoption name Analyse value true\ngo wtime -20 btime 5000\n",
  };
  for (const char* input : inputs) {
    const long long start = NowMs();
    const std::vector<std::string> lines = Lines(Converse(input));
    EXPECT_LT(NowMs() - start, 20000) << input;
    ASSERT_GE(lines.size(), 2u) << input;
    for (size_t i = 0; i + 1 < lines.size(); i++) EXPECT_EQ(InfoDepth(lines[i]), 1) << lines[i];
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << input;
    EXPECT_NE(lines.back(), "bestmove 0000") << input;
  }
}

TEST(GuiProtocol, AbsentClockOfTheSideToMoveStillMeansNoClock) {
  const std::string dir = MakeTempDir();
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, "go btime -20");  // White to move: Black's clock does not count
  EXPECT_TRUE(NoBestmoveFor(e, 800));
  EXPECT_FALSE(StopSearch(e).empty());
  EXPECT_EQ(StopEngine(e), 0);
  fs::remove_all(dir);
}

// ---- input lines

// A knight dance from the start position repeated to any number of plies.
std::string KnightDance(int plies) {
  static const char* const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string moves;
  for (int i = 0; i < plies; i++) moves += std::string(" ") + cycle[i % 4];
  return moves;
}

TEST(GuiProtocol, LongMoveListsAreReadWhole) {
  // 2001 plies (over 10000 characters): Black is to move after e2e4 and the
  // dance. Cut into pieces the line would leave White to move.
  const std::string line = "position startpos moves e2e4" + KnightDance(2000) + "\n";
  ASSERT_GT(line.size(), 10000u);
  const std::vector<std::string> lines = Lines(Converse(line + "go depth 2\n"));
  ASSERT_FALSE(lines.empty());
  const std::string best = lines.back();
  ASSERT_TRUE(StartsWith(best, "bestmove ")) << best;
  // Black's moves start on ranks 5 to 8 here (the e-pawn, pieces at home).
  const char from_rank = best[10];
  EXPECT_TRUE(from_rank >= '5' && from_rank <= '8') << best;
}

TEST(GuiProtocol, LineBeyondTheBoundIsDroppedAndTheEngineGoesOn) {
  // 17 MiB of a position line: longer than the 16 MiB kept whole, so it is
  // read to its end and dropped; the lines after it work as usual.
  std::string huge = "position startpos moves e2e4";
  huge += std::string(17u << 20, ' ');
  huge += " e7e5\n";
  const std::string out = Converse(huge + "isready\ngo depth 1\n");
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "readyok");
  // The game position is still the start: White moves.
  const char from_rank = lines.back()[10];
  EXPECT_TRUE(from_rank == '1' || from_rank == '2') << lines.back();
}

TEST(GuiProtocol, CarriageReturnsAndTabsAreAccepted) {
  const std::string out = Converse(
      "uci\r\nisready\r\nisready\tx\nsetoption\tname\tVerbose\tvalue\ttrue\r\n"
      "position\tstartpos\tmoves\te2e4\r\ngo depth 1\r\n");
  const std::vector<std::string> lines = Lines(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(out.find("uciok\nreadyok\nreadyok\n"), std::string::npos) << out;
  EXPECT_NE(out.find("info depth 1 \ninfo time "), std::string::npos) << out;  // Verbose on
  EXPECT_EQ(out.find('\r'), std::string::npos);
  const char from_rank = lines.back()[10];
  EXPECT_TRUE(from_rank >= '7') << lines.back();  // Black to move after e2e4
}

TEST(GuiProtocol, StopWithACarriageReturnOrBlanksEndsTheSearch) {
  for (const char* stop : {"stop\r", "stop\r\r", "  stop\t", "stop "}) {
    const std::string dir = MakeTempDir();
    EngineProcess e;
    ASSERT_TRUE(StartEngine(e, dir));
    SendLine(e, "go infinite");
    EXPECT_TRUE(NoBestmoveFor(e, 300));
    SendLine(e, "isready\r");
    std::string line;
    ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 5000)) << stop;
    SendLine(e, stop);
    ASSERT_TRUE(WaitForPrefix(e, "bestmove", line, 5000)) << stop;
    EXPECT_EQ(StopEngine(e), 0);
    fs::remove_all(dir);
  }
  // A longer line during a search is no stop.
  const std::string dir = MakeTempDir();
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e, dir));
  SendLine(e, "go infinite");
  SendLine(e, "stop now");
  EXPECT_TRUE(NoBestmoveFor(e, 500));
  EXPECT_FALSE(StopSearch(e).empty());
  EXPECT_EQ(StopEngine(e), 0);
  fs::remove_all(dir);
}

// ---- options

TEST(GuiProtocol, OptionNamesAndCheckValuesInAnyCase) {
  const std::string out = Converse(
      "setoption name queen value 1000\nsetoption name LMRBASE value 7\n"
      "setoption name verbose value TRUE\nsetoption name hash value 2\nuci\ngo depth 1\n");
  EXPECT_NE(out.find("option name Queen type spin default 1000 min 0 max 1200\n"),
            std::string::npos);
  EXPECT_NE(out.find("option name LMRbase type spin default 7 min 1 max 100\n"), std::string::npos);
  EXPECT_NE(out.find("info depth 1 \ninfo time "), std::string::npos) << out;  // Verbose on
  EXPECT_NE(out.find("bestmove "), std::string::npos);
}

TEST(GuiProtocol, PonderIsAnnouncedLastInBothModesAndChangesNothing) {
  const std::string normal = MakeTempDir();
  WriteFile(normal + "/tarvik.ini", "user normal\nplaystrength var GM\nplaystyle var Tarvik\n");
  for (const std::string& dir : {MakeTempDir(), normal}) {
    const std::vector<std::string> lines = Lines(RunEngine("uci\n", nullptr, {}, dir));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "option name Ponder type check default false") << dir;
    EXPECT_EQ(lines.back(), "uciok");
    const std::string plain = RunEngine("go depth 4\n", nullptr, {}, dir);
    const std::string pondering =
        RunEngine("setoption name Ponder value true\ngo depth 4\n", nullptr, {}, dir);
    EXPECT_EQ(WithoutTimes(plain), WithoutTimes(pondering));
    fs::remove_all(dir);
  }
}

// ---- the fifty-move rule

TEST(GuiProtocol, NoMateIsReportedPastTheFiftyMoveRule) {
  const struct {
    const char* fen;
    bool mate;
  } cases[] = {
      // Kb6 and Rh8 mate in two moves, unless the hundredth reversible ply
      // comes first.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 150", true},
      {"k7/8/2K5/8/8/8/8/7R w - - 96 150", true},
      {"k7/8/2K5/8/8/8/8/7R w - - 99 150", false},
      {"k7/8/2K5/8/8/8/8/7R w - - 120 150", false},
      // A mate in one still counts on the hundredth ply.
      {"k7/8/1K6/8/8/8/8/7R w - - 99 150", true},
  };
  for (const auto& c : cases) {
    const std::string out = Converse(std::string("position fen ") + c.fen + "\ngo depth 10\n");
    EXPECT_EQ(out.find("score mate") != std::string::npos, c.mate) << c.fen << "\n" << out;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << c.fen;
    EXPECT_NE(lines.back(), "bestmove 0000") << c.fen;
  }
}

// ---- lines during a search

// Every line printed during go is a protocol line: info (with "info string"
// for free text) or bestmove.
TEST(GuiProtocol, EveryLineDuringGoIsAnInfoLine) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/tarvik.ini", "user normal\nplaystrength var GM\nplaystyle var Tarvik\n");
  WriteFile(dir + "/guidebook.txt", "e2e4 e7e5 g1f3? b8c6\nd2d4?\n");
  const std::string out = Converse(
      // With Analyse on, only the test between iterations ends a timed
      // search, and it says so.
      "setoption name Verbose value true\ngo\nposition startpos moves d2d4\n"
      "setoption name Analyse value true\ngo wtime 2000 btime 2000\n"
      "setoption name Analyse value false\ngo nodes 5000\nsetoption name VerifyBook value true\n"
      "position startpos moves e2e4\ngo depth 2\n",
      dir);
  int bestmoves = 0;
  for (const std::string& line : Lines(out)) {
    if (StartsWith(line, "bestmove ")) {
      bestmoves++;
      continue;
    }
    EXPECT_TRUE(StartsWith(line, "info ")) << line;
  }
  EXPECT_EQ(bestmoves, 4);
  EXPECT_NE(out.find("info string 5000 node limit\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("\ninfo string saving -?\\d+ ms \n"))) << out;
  // Before a level or style is chosen, the closing line names the defaults.
  EXPECT_NE(out.find("info string Searched by Tarvik, level GM, style Tarvik\n"),
            std::string::npos);
  fs::remove_all(dir);
}

// ---- the shipped data folder

TEST(GuiProtocol, TheBookNamedNonePlaysNoGuideMoves) {
  const std::string out = RunEngine("go\nsetoption name Book value none\ngo depth 2\n", nullptr, {},
                                    DataDirWithoutMainBook());
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" guide "), std::string::npos) << lines[0];  // the start-up book
  const std::string after = out.substr(out.find("bestmove ") + 1);
  EXPECT_EQ(after.find("guide"), std::string::npos) << after;
  EXPECT_NE(after.find("info depth 2 "), std::string::npos) << after;
}

// The steps of a match manager's compliance check, in the shipped data
// folder (book moves) and in an empty one (power mode): every go answers
// with a move after an info line that carries a score.
TEST(GuiProtocol, MatchManagerComplianceSteps) {
  const std::string empty = MakeTempDir();
  for (const std::string& dir : {empty, DataDir()}) {
    SCOPED_TRACE(dir);
    EngineProcess e;
    ASSERT_TRUE(StartEngine(e, dir));
    std::string line;
    SendLine(e, "uci");
    ASSERT_TRUE(WaitForPrefix(e, "uciok", line, 10000));
    SendLine(e, "isready");
    ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 10000));
    const char* const steps[][2] = {
        {"position fen 3r2k1/p5n1/1pq1p2p/2p3p1/2P1P1n1/1P1P2pP/PN1Q2K1/5R2 w - - 0 27",
         "go wtime 100"},
        {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "go btime 100"},
        {"", "go wtime 100 winc 100 btime 100 binc 100"},
        {"", "go btime 100 binc 100 wtime 100 winc 100"},
        {"position startpos", "go wtime 100 btime 100"},
        {"position startpos moves e2e4 e7e5", "go wtime 100 btime 100"},
    };
    SendLine(e, "ucinewgame");
    for (const auto& step : steps) {
      if (step[0][0] != 0) SendLine(e, step[0]);
      SendLine(e, "isready");
      ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 10000));
      SendLine(e, step[1]);
      std::vector<std::string> lines;
      ASSERT_TRUE(ReadSearch(e, lines, 10000)) << step[1];
      std::string scored;
      for (const std::string& l : lines)
        if (StartsWith(l, "info ") && !StartsWith(l, "info string") &&
            l.find(" score ") != std::string::npos)
          scored = l;
      EXPECT_FALSE(scored.empty()) << step[0] << " / " << step[1];
      EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8].*")))
          << lines.back();
    }
    EXPECT_EQ(StopEngine(e), 0);
  }
  fs::remove_all(empty);
}

}  // namespace
