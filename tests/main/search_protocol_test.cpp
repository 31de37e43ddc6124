// The go command as an interface sees it: output lines, clocks, stop,
// ponder, input during a search, and the option list. Time bounds are
// generous so that a slow, loaded machine passes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gamerunner/process.h"
#include "search/tt.h"
#include "support/engine_process.h"
#include "support/sanitizers.h"
#include "support/transcript.h"
#include "support/uci_answer.h"

namespace {

// True when no line at all arrives within ms.
bool StaysSilent(EngineProcess& e, int ms) {
  // The text of a line that does arrive is dropped with this local, so the caller can't look at it
  // afterwards.
  std::string line;
  return !ReadLine(e, line, ms);
}

// Group 1 captures the depth, group 2 the kind of score. Each move in the pv must be followed by a
// space, so the whole line ends in one. A promotion adds a fifth letter to its move. Other info
// lines, such as the node limit announcement, don't match.
const std::regex kInfoLine(
    "info depth (\\d+) time \\d+ nodes \\d+ nps \\d+ score (cp|mate) -?\\d+ pv "
    "([a-h][1-8][a-h][1-8][nbrq]? )+");

TEST(SearchProtocol, GoDepthThreeReportsEachImprovementThenTheMove) {
  std::vector<std::string> lines = Lines(RunEngine("go depth 3\n"));
  ASSERT_GE(lines.size(), 2u);
  int last_depth = 0;
  // The last line is the bestmove, so the loop stops one short of it. Writing the test as i + 1
  // avoids subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < lines.size(); i++) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kInfoLine)) << lines[i];
    int depth = std::stoi(m[1]);
    // A depth may be reported several times, once for each better move found, but it must not go
    // back.
    EXPECT_GE(depth, last_depth);
    last_depth = depth;
  }
  EXPECT_EQ(last_depth, 3);
  std::regex best("bestmove ([a-h][1-8][a-h][1-8]) ponder ([a-h][1-8][a-h][1-8])");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines.back(), m, best)) << lines.back();
  // The bestmove line repeats the start of the last reported line.
  std::string last_info = lines[lines.size() - 2];
  // Skips the four characters of " pv " to reach the first move.
  std::string pv = last_info.substr(last_info.find(" pv ") + 4);
  // Two moves of four characters, each with a space after it, make the ten compared characters, as
  // in "e2e4 e7e5 ".
  EXPECT_EQ(pv.compare(0, 10, m[1].str() + " " + m[2].str() + " "), 0) << pv;
}

// Mates are counted in moves, and the score is negative when the side to move is the one being
// mated. In the third position h8g8 is Black's only legal move, and a1a8 then mates. In the
// second, both c6b6 and c6c7 mate in two, so only the king's starting square is checked. The space
// that ends each score keeps "mate 1" from matching "mate 10".
TEST(SearchProtocol, MateScores) {
  const struct {
    const char* fen;
    const char* score;
    const char* best;
  } cases[] = {
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "score mate 1 ", "bestmove a1a8"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "score mate 2 ", "bestmove c6"},
      {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "score mate -1 ", "bestmove h8g8"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines =
        Lines(RunEngine(std::string("position fen ") + c.fen + "\ngo depth 5\n"));
    ASSERT_GE(lines.size(), 2u);
    const std::string& info = lines[lines.size() - 2];
    EXPECT_NE(info.find(c.score), std::string::npos) << c.fen << ": " << info;
    EXPECT_TRUE(StartsWith(lines.back(), c.best)) << c.fen << ": " << lines.back();
  }
}

// The queen on b2 gives check, covers a2 and b1 and is unprotected, so taking it is the only legal
// move. The last report must be for depth 4 whichever depth was asked for: 2 is raised to it and
// 10 is cut down to it.
TEST(SearchProtocol, SingleLegalMoveIsSearchedToFourPlies) {
  for (const char* depth : {"2", "10"}) {
    std::vector<std::string> lines = Lines(RunEngine(
        std::string("position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1\ngo depth ") + depth + "\n"));
    ASSERT_GE(lines.size(), 2u);
    std::smatch m;
    const std::string& info = lines[lines.size() - 2];
    ASSERT_TRUE(std::regex_match(info, m, kInfoLine)) << info;
    EXPECT_EQ(m[1].str(), "4") << depth;
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove a1b2")) << lines.back();
  }
}

// With no legal move, whether by mate or stalemate, the answer is the null move "0000". In every
// other case a real move is expected, even where the game could be claimed as a draw or the depth
// is 0.
TEST(SearchProtocol, EveryGoAnswersWithAMove) {
  std::string shuffle;
  // Four half-moves bring both knights out and back. 26 rounds make 104 half-moves without a
  // capture or pawn move, more than the 100 of the fifty-move rule.
  for (int i = 0; i < 26; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";
  const struct {
    const char* what;
    std::string input;
    std::string best;
  } cases[] = {
      {"checkmated", "position fen R6k/6pp/8/8/8/8/8/6K1 b - - 0 1\ngo depth 3\n", "bestmove 0000"},
      {"stalemated", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo\n", "bestmove 0000"},
      {"past the fifty-move limit", "position startpos moves" + shuffle + "\ngo depth 3\n",
       "bestmove "},
      {"depth 0", "go depth 0\n", "bestmove "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = Lines(RunEngine(c.input));
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_TRUE(StartsWith(lines.back(), c.best)) << c.what << ": " << lines.back();
    // The bare prefix would also accept "bestmove 0000", so the rows that expect a real move rule
    // it out separately.
    if (c.best == "bestmove ") {
      EXPECT_FALSE(StartsWith(lines.back(), "bestmove 0000")) << c.what;
    }
  }
}

// Moves to go of 0 cannot divide the clock: the default of 40 moves applies,
// about 50 ms here.
TEST(SearchProtocol, MovestogoZeroUsesTheDefault) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  long long start = NowMs();
  SendLine(e, "go wtime 2000 btime 2000 movestogo 0");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  // Far above the 50 ms share, to allow for a slow machine, yet below the 2000 ms on the clock, so
  // a search that uses up its whole clock fails.
  EXPECT_LE(NowMs() - start, 1500);
  EXPECT_FALSE(StartsWith(lines.back(), "bestmove 0000"));
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(SearchProtocol, NodeLimitIsAnnouncedOnALineOfItsOwn) {
  // The depth limit ends the search; the node limit is there for its announcement, which has to
  // come before the first report.
  std::vector<std::string> lines = Lines(RunEngine("go nodes 5000 depth 1\n"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "info string 5000 node limit");
  EXPECT_TRUE(StartsWith(lines[1], "info depth 1 "));
}

TEST(SearchProtocol, VerboseFromAnyLineAddsProgressLines) {
  // The option is picked up behind an unrelated first word, since the check options are found by
  // scanning the whole line. Verbose then prints a depth header followed by a separate time line.
  std::string out = RunEngine("hello setoption name Verbose value true\ngo depth 2\n");
  EXPECT_NE(out.find("info depth 1 \ninfo time "), std::string::npos) << out;
  EXPECT_NE(out.find("info depth 2 \ninfo time "), std::string::npos) << out;
}

TEST(SearchProtocol, MovetimeAnswersAfterAboutASecond) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  // Taken before the command is sent, so the measured time can't come out shorter than the search
  // itself.
  long long start = NowMs();
  SendLine(e, "go movetime 1000");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 10000));
  // The search also ends when an iteration finishes after three quarters of
  // the time, 750 ms.
  long long elapsed = NowMs() - start;
  // Ten milliseconds below the 750 ms point, as slack for the timing.
  EXPECT_GE(elapsed, 740);
  EXPECT_LE(elapsed, 5000);
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(SearchProtocol, StopEndsAnOpenSearchPromptly) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "go");
  // Makes sure that a "go" without limits is still running. Otherwise "stop" would meet a search
  // that had already ended, and the test would prove nothing.
  ASSERT_TRUE(NoBestmoveFor(e, 300));
  std::vector<std::string> lines;
  SendLine(e, "stop");
  long long start = NowMs();
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  EXPECT_LE(NowMs() - start, 3000);
  EXPECT_EQ(StopEngine(e), 0);
}

// A line longer than a search reads at once arrives in pieces: the "stop"
// at its end is a piece of its own.
TEST(SearchProtocol, LongLinesDuringASearchAreReadInPieces) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "go");
  // Gives the search time to start, so that the next line arrives while it is running.
  usleep(200 * 1000);
  // The 79 letters fill one piece exactly. If a piece held 80 characters, the first would end in
  // "s" and leave "top", and the search would not stop.
  SendLine(e, std::string(79, 'x') + "stop");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(SearchProtocol, OtherLinesDuringASearchAreDropped) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "go");
  usleep(200 * 1000);
  // In this position a1a8 mates at once, so the later "go depth 2" would answer with it if the
  // line had been obeyed or kept for later.
  SendLine(e, "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  SendLine(e, "stop");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  lines.clear();
  SendLine(e, "go depth 2");
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  EXPECT_NE(lines.back(), "bestmove a1a8");  // still the start position
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(SearchProtocol, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "go");
  usleep(200 * 1000);
  SendLine(e, "isready");
  std::string line;
  bool ready = false;
  long long deadline = NowMs() + 3000;
  // Info lines may come before "readyok" and are read past. The deadline is needed as well as the
  // read timeout, because a steady flow of info lines would keep ReadLine succeeding.
  while (!ready && NowMs() < deadline && ReadLine(e, line, 3000)) {
    ASSERT_FALSE(StartsWith(line, "bestmove")) << "search ended before readyok";
    ready = line == "readyok";
  }
  ASSERT_TRUE(ready);
  // Still searching: no bestmove until stop.
  ASSERT_TRUE(NoBestmoveFor(e, 500));
  SendLine(e, "stop");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  EXPECT_EQ(StopEngine(e), 0);
}

// The process ends on "quit" alone, with its input still open.
TEST(SearchProtocol, QuitDuringASearchEndsTheProgram) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "go");
  usleep(200 * 1000);
  SendLine(e, "quit");
  int status = -1;
  bool exited = false;
  long long deadline = NowMs() + 5000;
  // WNOHANG makes waitpid return at once while the process is still running, so the loop polls
  // every 10 ms for up to five seconds instead of hanging on a program that ignores "quit".
  while (!exited && NowMs() < deadline) {
    int raw = 0;
    if (waitpid(e.pid, &raw, WNOHANG) == e.pid) {
      exited = true;
      // Death by a signal leaves -1, so a crash on the way out fails the status check.
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    } else {
      usleep(10 * 1000);
    }
  }
  EXPECT_TRUE(exited);
  EXPECT_EQ(status, 0);
  // No bestmove was printed on the way out.
  std::string line;
  while (ReadLine(e, line, 200)) EXPECT_FALSE(StartsWith(line, "bestmove")) << line;
  // After a successful waitpid the process is already reaped and its id may be reused, so
  // StopEngine is called only when the loop gave up.
  if (!exited) StopEngine(e);
}

TEST(SearchProtocol, PonderhitLetsTheLimitsApplyFromTheStart) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  // The silence checked next lasts 1500 ms, three times this limit, so a search that obeyed the
  // clock while pondering would be caught.
  SendLine(e, "go ponder movetime 500");
  // While pondering the clock does not stop the search.
  ASSERT_TRUE(NoBestmoveFor(e, 1500)) << "bestmove while pondering";
  SendLine(e, "ponderhit");
  long long hit = NowMs();
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 5000));
  // The half second has long passed: the move comes at once.
  EXPECT_LE(NowMs() - hit, 3000);
  EXPECT_EQ(StopEngine(e), 0);
}

// A ponder search that reaches its depth cap holds its move until the
// interface says ponderhit or stop, and keeps answering isready.
TEST(SearchProtocol, FinishedPonderSearchWaitsForPonderhitOrStop) {
  // A new engine for each ending, because either word finishes the search.
  for (const char* ending : {"ponderhit", "stop"}) {
    EngineProcess e;
    ASSERT_TRUE(StartEngine(e));
    // The position with a single legal move, whose search ends at four plies. It is soon done, and
    // what is tested is the waiting.
    SendLine(e, "position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1");
    SendLine(e, "go ponder wtime 1000 btime 1000");
    ASSERT_TRUE(NoBestmoveFor(e, 700)) << ending;
    std::string line;
    SendLine(e, "isready");
    ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 2000)) << ending;
    // Answering "isready" must not release the held move.
    EXPECT_TRUE(StaysSilent(e, 300)) << ending;
    SendLine(e, ending);
    ASSERT_TRUE(WaitForPrefix(e, "bestmove", line, 2000)) << ending;
    EXPECT_EQ(line, "bestmove a1b2") << ending;
    EXPECT_EQ(StopEngine(e), 0);
  }
}

TEST(SearchProtocol, OptionListInPowerMode) {
  std::string dir = MakeTempDir();
  EXPECT_EQ(RunEngine("uci\n", nullptr, {}, dir),
            std::string(kIdLines) + kPowerModeOptions + kEveryModeOptions + "uciok\n");
  rmdir(dir.c_str());
}

TEST(SearchProtocol, OptionListShowsChangedSpinValues) {
  std::string dir = MakeTempDir();
  // A changed spin value is announced as the default, even when it lies outside the printed range:
  // "abc" is stored as 0, and 5000 appears beside a maximum of 100.
  std::string out = RunEngine(
      "setoption name Queen value 1000\nsetoption name queen value 900\n"
      "setoption name Rook value abc\nsetoption name LMRbase value 5000\n"
      "setoption name Hash value 64\nsetoption name Verbose value true\nuci\n",
      nullptr, {}, dir);
  // The names match in any case: the second line wins.
  EXPECT_NE(out.find("option name Queen type spin default 900 min 0 max 1200\n"),
            std::string::npos);
  EXPECT_NE(out.find("option name Rook type spin default 0 min 0 max 1200\n"), std::string::npos);
  EXPECT_NE(out.find("option name LMRbase type spin default 5000 min 1 max 100\n"),
            std::string::npos);
  // Hash and the check boxes always announce their start values.
  EXPECT_NE(out.find("option name Hash type spin default 16 min 1 max 4096\n"), std::string::npos);
  EXPECT_NE(out.find("option name Verbose type check default false\n"), std::string::npos);
  rmdir(dir.c_str());
}

TEST(SearchProtocol, UcinewgameAndSetoptionAnswerOnlyTheHashSizeAndRefusals) {
  EXPECT_EQ(RunEngine("ucinewgame\nsetoption name Clear Hash\nsetoption name Hash value 2\n"
                      "setoption name Nothing value 3\nstop\nponderhit\nisready\n"),
            "info string Hash 2 MB\ninfo string unknown option Nothing: nothing changed\n"
            "readyok\n");
}

// Every Hash change says the size the table got.
TEST(SearchProtocol, HashSaysTheSizeItGot) {
  EXPECT_EQ(RunEngine("setoption name Hash value 64\nsetoption name Hash value 1000\n"
                      "setoption name Hash value 0\nsetoption name Hash value 1\nisready\n"),
            "info string Hash 64 MB\n"
            "info string Hash 512 MB (1000 MB asked: the table takes a power of two)\n"
            "info string Hash 1 MB (0 MB asked: the least is 1 MB)\n"
            "info string Hash 1 MB\n"
            "readyok\n");
}

TEST(SearchProtocol, HashSaysWhenTheMemoryWasNotThere) {
  if (UNDER_ASAN || UNDER_TSAN)
    GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
#ifdef TARVIK_EMULATOR
  GTEST_SKIP() << "the emulator reserves the guest's address space itself";
#endif
  int status = -1;
  const std::string out =
      RunProgram("/bin/sh", "setoption name Hash value 4096\nisready\ngo depth 3\n", &status,
                 {"-c", "ulimit -v 400000 && exec \"$0\"", TARVIK_BINARY}, "", nullptr);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 3u) << out;
  std::smatch m;
  const std::regex fallback(
      "info string Hash (\\d+) MB \\(4096 MB asked: no more memory could be had\\)");
  ASSERT_TRUE(std::regex_match(lines[0], m, fallback)) << lines[0];
  EXPECT_LT(std::stoi(m[1]), 4096);
  EXPECT_EQ(lines[1], "readyok");
  EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
}

// The table's memory is committed when Hash is set, before "readyok", and
// the start-up table before the first answer: a search then never waits for
// the system to find it pages.
TEST(SearchProtocol, HashMemoryIsCommittedBeforeTheSearch) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  std::string line;
  SendLine(e, "isready");
  ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 20000));
  long rss_kb = 0, vm_kb = 0;
  ASSERT_TRUE(gamerunner::ReadProcessMemory(e.pid, rss_kb, vm_kb));
  EXPECT_GE(rss_kb, TRANS_DEFAULT_MB * 1024L) << "the start-up table";
  const long start_kb = rss_kb;
  SendLine(e, "setoption name Hash value 128");
  SendLine(e, "isready");
  ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 60000));
  ASSERT_TRUE(gamerunner::ReadProcessMemory(e.pid, rss_kb, vm_kb));
  EXPECT_GE(rss_kb - start_kb, (128 - TRANS_DEFAULT_MB - 8) * 1024L) << "the old table is freed";
  const long set_kb = rss_kb;
  SendLine(e, "setoption name Book value none");
  SendLine(e, "go depth 6");
  ASSERT_TRUE(WaitForPrefix(e, "bestmove ", line, 60000));
  ASSERT_TRUE(gamerunner::ReadProcessMemory(e.pid, rss_kb, vm_kb));
  EXPECT_LT(rss_kb - set_kb, 16 * 1024L) << "the search faulted pages in";
  EXPECT_EQ(StopEngine(e), 0);
}

// The node total of bench is the search's signature. It changes whenever
// the search or the evaluation changes what it visits; re-pin it then.
TEST(SearchProtocol, BenchSignature) {
  int status = -1;
  std::string out = RunEngine("", &status, {"bench", "4"});
  EXPECT_EQ(status, 0);
  std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 2u);
  // The total stands on the line before the last. The rate after it depends on the machine, so
  // only its label is checked.
  EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: 111072");
  EXPECT_TRUE(StartsWith(lines.back(), "Nodes/second: ")) << lines.back();
}

}  // namespace
