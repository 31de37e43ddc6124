// A multi-threaded search as an interface sees it: the commands that reach a
// running search (stop, ponderhit, isready, quit), node limits counted over
// every searcher, and one bestmove after all of them. Bounds are generous so
// that a slow, loaded machine passes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/transcript.h"

namespace {

const std::regex kBestmove(
    "bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
const std::regex kNodes(".* nodes (\\d+) .*");

// Starts an engine with Threads 4 and a small table, ready to search.
void StartFourThreads(EngineProcess& e) {
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "setoption name threads value 4");  // names and values in any case
  SendLine(e, "setoption name Hash value 8");
  SendLine(e, "isready");
  std::string line;
  ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 20000));
}

// Reads lines until the bestmove, counting bestmove lines and keeping the
// last info line; false when none comes in time.
bool ReadToBestmove(EngineProcess& e, std::string& best, std::string& last_info, int ms) {
  std::string line;
  while (ReadLine(e, line, ms)) {
    if (StartsWith(line, "info depth")) last_info = line;
    if (StartsWith(line, "bestmove")) {
      best = line;
      return true;
    }
  }
  return false;
}

// Nothing at all within ms: no second bestmove, no stray output.
bool StaysSilent(EngineProcess& e, int ms) {
  std::string line;
  return !ReadLine(e, line, ms);
}

TEST(ThreadsProtocol, StopAndIsreadyReachAFourThreadSearch) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "position startpos moves e2e4");
  SendLine(e, "go infinite");
  std::string line, best, info;
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  EXPECT_TRUE(NoBestmoveFor(e, 500)) << "an infinite search waits for stop";
  SendLine(e, "isready");
  ASSERT_TRUE(WaitForPrefix(e, "readyok", line, 5000));
  SendLine(e, "stop");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 10000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  EXPECT_TRUE(StaysSilent(e, 500)) << "one bestmove only";
  // The helpers have stopped and wait: the next search starts and ends.
  SendLine(e, "go depth 6");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 60000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  EXPECT_EQ(StopEngine(e), 0);
}

TEST(ThreadsProtocol, PonderhitEndsAFourThreadPonderSearch) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "position startpos moves d2d4 d7d5");
  SendLine(e, "go ponder wtime 2000 btime 2000");
  std::string line, best, info;
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  EXPECT_TRUE(NoBestmoveFor(e, 500)) << "a ponder search waits for ponderhit";
  SendLine(e, "ponderhit");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 20000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  EXPECT_EQ(StopEngine(e), 0);
}

// The move played is the first move of the last line shown, whichever
// searcher found it (a helper that finished a deeper iteration than the
// main search gives the move, and its line is shown first), and the depths
// shown never fall.
TEST(ThreadsProtocol, TheMovePlayedIsTheLastLineShown) {
  EngineProcess e;
  StartFourThreads(e);
  const std::regex info("info depth (\\d+) .* pv ([a-h][1-8][a-h][1-8][nbrq]?).*");
  for (const char* position :
       {"position startpos", "position startpos moves e2e4 c7c5 g1f3 d7d6",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    for (int round = 0; round < 3; round++) {
      SendLine(e, position);
      SendLine(e, "go movetime 300");
      std::string line, last_move;
      int last_depth = 0;
      bool done = false;
      while (!done && ReadLine(e, line, 20000)) {
        std::smatch m;
        if (std::regex_match(line, m, info)) {
          EXPECT_GE(std::stoi(m[1]), last_depth) << line;
          last_depth = std::stoi(m[1]);
          last_move = m[2];
        }
        done = StartsWith(line, "bestmove");
      }
      ASSERT_TRUE(done) << position;
      EXPECT_TRUE(StartsWith(line, "bestmove " + last_move + " ")) << position << ": " << line;
    }
  }
  EXPECT_EQ(StopEngine(e), 0);
}

// go nodes counts the nodes of every searcher: the search stops near the
// budget (within a few polls' worth), and the last info line counts all.
TEST(ThreadsProtocol, NodeLimitCountsEverySearcher) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "position startpos");
  SendLine(e, "go nodes 400000");
  std::string best, info, line;
  ASSERT_TRUE(ReadToBestmove(e, best, info, 60000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(info, m, kNodes)) << info;
  EXPECT_LE(std::stoll(m[1]), 400000 * 2) << info;
  EXPECT_EQ(StopEngine(e), 0);
}

// An absurd depth limit still lets the helpers search: the search runs on
// until "stop" and gives a move.
TEST(ThreadsProtocol, HugeDepthLimitWithHelpers) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "go depth 2147483647");
  std::string line, best, info;
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  SendLine(e, "stop");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 10000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  EXPECT_EQ(StopEngine(e), 0);
}

// quit during a four-thread search stops and joins the helpers, and the
// program exits cleanly.
TEST(ThreadsProtocol, QuitDuringAFourThreadSearchExitsCleanly) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "go infinite");
  std::string line;
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  SendLine(e, "quit");
  EXPECT_EQ(StopEngine(e, 20000), 0);
}

// Changing Threads between searches (more, fewer, back to one) leaves a
// working engine, and Threads 1 searches as before: the same lines as an
// engine that never had helpers.
TEST(ThreadsProtocol, ThreadsChangeBetweenSearches) {
  const std::string plain = RunEngine("position startpos\ngo depth 7\n");
  const std::string changed = RunEngine(
      "setoption name Threads value 3\nposition startpos\ngo depth 5\n"
      "setoption name Threads value 8\ngo depth 5\nsetoption name Threads value 1\n"
      "ucinewgame\nsetoption name Clear Hash\nposition startpos\ngo depth 7\n");
  const std::vector<std::string> a = Lines(plain), b = Lines(changed);
  ASSERT_FALSE(a.empty());
  ASSERT_GE(b.size(), a.size());
  // The last search's lines, without their times and rates, are the plain
  // engine's.
  const std::regex timing(" time \\d+ nodes (\\d+) nps \\d+");
  for (size_t i = 0; i < a.size(); i++)
    EXPECT_EQ(std::regex_replace(b[b.size() - a.size() + i], timing, " nodes $1"),
              std::regex_replace(a[i], timing, " nodes $1"));
}

// MultiPV with helpers: the main searcher searches the lines, the helpers
// the whole root. Every finished depth ends with lines 1 to 3, distinct
// first moves, scores not rising; infinite and ponder searches wait as with
// one line.
TEST(ThreadsProtocol, MultiPvLinesWithFourThreads) {
  EngineProcess e;
  StartFourThreads(e);
  SendLine(e, "setoption name MultiPV value 3");
  SendLine(e, "position startpos moves d2d4 g8f6");
  SendLine(e, "go depth 9");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadSearch(e, lines, 60000));
  const std::regex numbered("info depth (\\d+) multipv (\\d+) .* score cp (-?\\d+) pv (\\S+) .*");
  int finished = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, numbered) || m[2] != "3") continue;
    // A finished depth: the two lines before this one are its lines 1 and 2.
    ASSERT_GE(i, 2u);
    std::smatch one, two;
    ASSERT_TRUE(std::regex_match(lines[i - 2], one, numbered)) << lines[i - 2];
    ASSERT_TRUE(std::regex_match(lines[i - 1], two, numbered)) << lines[i - 1];
    EXPECT_EQ(one[2], "1");
    EXPECT_EQ(two[2], "2");
    EXPECT_EQ(one[1], m[1]);
    EXPECT_EQ(two[1], m[1]);
    EXPECT_NE(one[4], two[4]);
    EXPECT_NE(one[4], m[4]);
    EXPECT_NE(two[4], m[4]);
    EXPECT_GE(std::stoi(one[3]), std::stoi(two[3]));
    EXPECT_GE(std::stoi(two[3]), std::stoi(m[3]));
    finished++;
  }
  EXPECT_EQ(finished, 9);
  EXPECT_TRUE(std::regex_match(lines.back(), kBestmove)) << lines.back();

  SendLine(e, "go infinite");
  std::string line, best, info;
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  EXPECT_TRUE(NoBestmoveFor(e, 300)) << "an infinite search waits for stop";
  SendLine(e, "stop");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 10000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;

  SendLine(e, "go ponder wtime 1000 btime 1000");
  ASSERT_TRUE(WaitForPrefix(e, "info depth", line, 20000));
  EXPECT_TRUE(NoBestmoveFor(e, 300)) << "a ponder search waits for ponderhit";
  SendLine(e, "ponderhit");
  ASSERT_TRUE(ReadToBestmove(e, best, info, 20000));
  EXPECT_TRUE(std::regex_match(best, kBestmove)) << best;
  EXPECT_TRUE(StaysSilent(e, 300)) << "one bestmove only";
  EXPECT_EQ(StopEngine(e), 0);
}

}  // namespace
