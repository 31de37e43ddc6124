// The game runner's own chess logic: move checking, game-end adjudication,
// notation, opening lines and the Elo estimate, from its library; and the
// runner as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "gamerunner/match.h"
#include "gamerunner/report.h"
#include "gamerunner/rules.h"
#include "support/engine_process.h"

namespace {

using namespace gamerunner;

// Sets up a position and plays the moves through the runner's own rules. An empty fen stands for
// the start position. The checks are EXPECT because a fatal ASSERT cannot be used in a function
// that returns a value.
GameState Play(const std::string& fen, const std::vector<std::string>& moves) {
  GameState game;
  EXPECT_TRUE(SetupGame(game, fen)) << fen;
  for (const std::string& text : moves) {
    Move move = 0;
    EXPECT_EQ(FindMove(game.pos, text, move), MOVE_LEGAL) << text;
    // A word that yields no move leaves the 0 in place and is passed over, so the failure is
    // reported without applying an empty move.
    if (move) ApplyMove(game, move);
  }
  return game;
}

// One row of the table: the position, the moves played from it, the ply cap and the verdict
// expected after the last move. The text in what only labels a failure.
struct EndCase {
  const char* what;
  const char* fen;
  std::vector<std::string> moves;
  int max_plies;
  int expected;
};

// Each row is judged once, at its final position. The rows with 99 in the fen's halfmove field
// reach 100 with one quiet move, while a capture starts the count again. A mate delivered on that
// hundredth ply still counts as mate, so the order of the checks inside AdjudicateGame matters.
TEST(GameRunnerAdjudication, EndsGamesByTheRules) {
  // Four plies bring both knights home. One round makes the start position appear twice, counting
  // the start itself, and two rounds make it three times.
  const std::vector<std::string> knights = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<std::string> knights_twice = knights;
  knights_twice.insert(knights_twice.end(), knights.begin(), knights.end());
  // The first rook move gives up White's castling right, so the opening position never comes back.
  // The same placement without the right appears once per round: twice after two rounds, which is
  // no draw, and a third time after three.
  const std::vector<std::string> rooks = {"h1h2", "a8a7", "h2h1", "a7a8"};
  std::vector<std::string> rooks_twice = rooks;
  rooks_twice.insert(rooks_twice.end(), rooks.begin(), rooks.end());
  std::vector<std::string> rooks_thrice = rooks_twice;
  rooks_thrice.insert(rooks_thrice.end(), rooks.begin(), rooks.end());
  const EndCase cases[] = {
      {"fool's mate", "", {"f2f3", "e7e5", "g2g4", "d8h4"}, 400, END_CHECKMATE},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, 400, END_STALEMATE},
      {"kings only", "8/8/4k3/8/8/4K3/8/8 w - - 0 1", {}, 400, END_MATERIAL},
      {"capture leaves kings", "8/8/4k3/8/8/4K3/3p4/8 w - - 0 1", {"e3d2"}, 400, END_MATERIAL},
      {"lone knight", "8/8/4k3/8/8/4K3/8/6N1 w - - 0 1", {}, 400, END_MATERIAL},
      {"bishops on one colour", "5b2/8/4k3/8/8/4K3/8/2B5 w - - 0 1", {}, 400, END_MATERIAL},
      {"bishops on both colours", "4b3/8/4k3/8/8/4K3/8/2B5 w - - 0 1", {}, 400, END_NONE},
      {"two knights", "8/8/4k3/8/8/4K3/8/5NN1 w - - 0 1", {}, 400, END_NONE},
      {"hundredth quiet ply", "8/8/4k3/8/8/4K3/8/R7 w - - 99 80", {"a1a2"}, 400, END_FIFTY_MOVES},
      {"capture resets the count", "8/8/4k3/8/8/4K3/8/Rr6 w - - 99 80", {"a1b1"}, 400, END_NONE},
      {"mate on the hundredth ply",
       "7k/8/6K1/8/8/8/8/R7 w - - 99 80",
       {"a1a8"},
       400,
       END_CHECKMATE},
      {"start position twice", "", knights, 400, END_NONE},
      {"start position three times", "", knights_twice, 400, END_REPETITION},
      {"lost castling right makes a new position", "r3k3/8/8/8/8/8/8/4K2R w K - 0 1", rooks_twice,
       400, END_NONE},
      {"third time without the right", "r3k3/8/8/8/8/8/8/4K2R w K - 0 1", rooks_thrice, 400,
       END_REPETITION},
      {"move cap reached", "", {"e2e4", "e7e5"}, 2, END_MOVE_CAP},
      {"move cap not reached", "", {"e2e4", "e7e5"}, 3, END_NONE},
  };
  for (const EndCase& c : cases) {
    GameState game = Play(c.fen, c.moves);
    EXPECT_EQ(AdjudicateGame(game, c.max_plies), c.expected) << c.what;
  }
}

// The verdict depends first on the form of the word. "a7a8k" and "E2E4" do not have the form of a
// move and are malformed, whereas "a7a8" is well formed but illegal, as the pawn must name its new
// piece. Castling is written as the king's two-square step, so "e1h1" is refused.
TEST(GameRunnerMoves, SortsEngineMovesIntoLegalMalformedAndIllegal) {
  struct Case {
    const char* fen;
    const char* word;
    MoveVerdict expected;
  } cases[] = {
      {"", "e2e4", MOVE_LEGAL},
      {"", "e2e5", MOVE_ILLEGAL},
      {"", "a1h8", MOVE_ILLEGAL},
      {"", "0000", MOVE_MALFORMED},
      {"", "(none)", MOVE_MALFORMED},
      {"", "", MOVE_MALFORMED},
      {"", "E2E4", MOVE_MALFORMED},
      {"", "e2e4x", MOVE_MALFORMED},
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8q", MOVE_LEGAL},
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8n", MOVE_LEGAL},
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8", MOVE_ILLEGAL},
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8Q", MOVE_MALFORMED},
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8k", MOVE_MALFORMED},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", MOVE_LEGAL},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", MOVE_ILLEGAL},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1f1", MOVE_LEGAL},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1e2", MOVE_LEGAL},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d2", MOVE_ILLEGAL},  // into the rook's rank
  };
  for (const Case& c : cases) {
    GameState game = Play(c.fen, {});
    Move move = 0;
    EXPECT_EQ(FindMove(game.pos, c.word, move), c.expected) << c.fen << " " << c.word;
  }
}

// The rows cover the ways of telling like pieces apart. Knights on b1 and f1 differ by file,
// giving Nbd2, and rooks on a1 and a5 share a file, giving R1a3. The queen on a1 shares its file
// with one rival and its rank with another, so it needs the whole square: Qa1b2.
TEST(GameRunnerNotation, WritesAlgebraicMoves) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  } cases[] = {
      {"", "g1f3", "Nf3"},
      {"", "e2e4", "e4"},
      {"7k/8/8/8/8/8/8/1N3N1K w - - 0 1", "b1d2", "Nbd2"},
      {"7k/8/8/R7/8/8/8/R6K w - - 0 1", "a1a3", "R1a3"},
      {"6k1/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", "a1b2", "Qa1b2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
  };
  for (const Case& c : cases) {
    GameState game = Play(c.fen, {c.move});
    // ApplyMove records the notation as the move is played. This has to be fatal, because the next
    // line reads element 0.
    ASSERT_EQ(game.san.size(), 1u) << c.move;
    EXPECT_EQ(game.san[0], c.san) << c.fen << " " << c.move;
  }
}

TEST(GameRunnerOpenings, AcceptsPlayableLinesOnly) {
  Opening opening;
  std::string error;
  ASSERT_TRUE(ParseOpening("e2e4 e7e5 g1f3", opening, error));
  EXPECT_TRUE(opening.fen.empty());
  EXPECT_EQ(opening.moves.size(), 3u);

  // The counters are chosen to show that they carry on: two castling moves are quiet plies, so 4
  // becomes 6, and Black's move raises the move number from 30 to 31.
  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 30";
  ASSERT_TRUE(ParseOpening(std::string(fen) + " moves e1g1 e8c8", opening, error));
  EXPECT_EQ(opening.fen, fen);
  EXPECT_EQ(opening.moves.size(), 2u);
  GameState game = Play(opening.fen, opening.moves);
  EXPECT_EQ(game.start_fen, fen);
  EXPECT_EQ(FenOf(game), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 6 31");

  // The refused lines fail for different reasons: an illegal move, a malformed one, a game already
  // over, a board without kings and a halfmove count that is no number.
  EXPECT_FALSE(ParseOpening("e2e4 e7e4", opening, error));
  EXPECT_FALSE(ParseOpening("e2e4 e7e5 e1e2x", opening, error));
  EXPECT_FALSE(ParseOpening("f2f3 e7e5 g2g4 d8h4", opening, error));  // already mated
  EXPECT_FALSE(ParseOpening("8/8/8/8/8/8/8/8 w - - 0 1", opening, error));
  EXPECT_FALSE(ParseOpening("8/8/4k3/8/8/4K3/8/R7 w - - x 1", opening, error));
}

TEST(GameRunnerElo, EstimatesFromWinsDrawsAndLosses) {
  // Neither start value is arbitrary: elo begins away from the even result of 0 and margin at 0,
  // so both checks below need values that were really written.
  double elo = 1, margin = 0;
  ASSERT_TRUE(EstimateElo(5, 10, 5, elo, margin));
  EXPECT_NEAR(elo, 0.0, 1e-9);
  EXPECT_GT(margin, 0.0);
  ASSERT_TRUE(EstimateElo(30, 0, 10, elo, margin));
  // The usual formula is 400 * log10(p / (1 - p)); with p = 0.75 that is 400 * log10(3), about
  // 190.85.
  EXPECT_NEAR(elo, 190.85, 0.01);  // a 75% score
  double wide = margin;
  EXPECT_FALSE(std::isinf(wide));
  ASSERT_TRUE(EstimateElo(300, 0, 100, elo, margin));
  EXPECT_LT(margin, wide / 2);  // ten times the games, about a third of the margin
  ASSERT_TRUE(EstimateElo(1, 0, 1, elo, margin));
  EXPECT_TRUE(std::isinf(margin));  // the interval spans 0% to 100%
  // A score of 100% has no finite Elo difference, and no games give no score, so both return
  // false.
  EXPECT_FALSE(EstimateElo(4, 0, 0, elo, margin));
  EXPECT_FALSE(EstimateElo(0, 0, 0, elo, margin));
}

TEST(GameRunnerSchedule, CyclesHashSizesAndPondersInEveryKthGame) {
  std::vector<int> sizes;
  ASSERT_TRUE(ParseHashCycle("1,16,64,8", sizes));
  EXPECT_EQ(sizes, (std::vector<int>{1, 16, 64, 8}));
  ASSERT_TRUE(ParseHashCycle("32", sizes));
  EXPECT_EQ(sizes, (std::vector<int>{32}));
  for (const char* bad : {"", ",", "1,", ",1", "1,,2", "0", "1,-2", "16MB", "1, 2", "9999999"}) {
    EXPECT_FALSE(ParseHashCycle(bad, sizes)) << bad;
    // A refused list must also empty the result. The vector still holds 32 from the call above,
    // and "1,,2" has a good first number, so leftovers of either kind would show here.
    EXPECT_TRUE(sizes.empty()) << bad;
  }

  // Games count from 1, so game g takes entry (g - 1) % 4: game 5 starts the cycle again with 1.
  // An empty cycle gives 0.
  const std::vector<int> cycle = {1, 16, 64, 8};
  const int expected_hash[] = {1, 16, 64, 8, 1, 16};
  for (int game = 1; game <= 6; game++)
    EXPECT_EQ(HashForGame(game, cycle), expected_hash[game - 1]);
  EXPECT_EQ(HashForGame(7, {}), 0);

  int pondering = 0;
  // Pondering falls on game 1 and every k-th game after it: with k = 2 on 1, 3, 5 and so on, 500
  // of 1000, and with k = 3 on 1 and 4. k = 0 turns it off.
  for (int game = 1; game <= 1000; game++) pondering += PonderInGame(game, 2);
  EXPECT_EQ(pondering, 500);
  EXPECT_TRUE(PonderInGame(1, 2));
  EXPECT_FALSE(PonderInGame(2, 2));
  EXPECT_TRUE(PonderInGame(4, 3));
  EXPECT_TRUE(PonderInGame(2, 1));
  EXPECT_FALSE(PonderInGame(1, 0));
}

// VmPeak, VmHWM and RssAnon stand beside the wanted lines with other values, so a match on the
// wrong name changes the result. Both VmRSS and VmSize must be present; a zombie process has
// neither.
TEST(GameRunnerMemory, ReadsResidentAndVirtualSizeFromProcStatus) {
  const std::string status =
      "Name:\ttarvik\nVmPeak:\t  150000 kB\nVmSize:\t  147412 kB\nVmHWM:\t   90000 kB\n"
      "VmRSS:\t   86352 kB\nRssAnon:\t   80000 kB\n";
  long rss = 0, size = 0;
  ASSERT_TRUE(ParseProcStatus(status, rss, size));
  EXPECT_EQ(rss, 86352);
  EXPECT_EQ(size, 147412);
  EXPECT_FALSE(ParseProcStatus("Name:\tzombie\nState:\tZ (zombie)\n", rss, size));
  EXPECT_FALSE(ParseProcStatus("VmSize:\t 100 kB\n", rss, size));

  // The runner's own process has both lines.
  ASSERT_TRUE(ReadProcessMemory(getpid(), rss, size));
  EXPECT_GT(rss, 0);
  EXPECT_GE(size, rss);
  EXPECT_FALSE(ReadProcessMemory(-5, rss, size));
}

TEST(GameRunnerMemory, SummarisesBySlotAndByHashAndQuarter) {
  // game, slot, engine, pid, hash, rss, vmsize
  const std::vector<MemorySample> log = {
      {1, 1, 0, 100, 1, 5000, 60000},   {1, 1, 1, 101, 1, 5100, 60000},
      {2, 0, 0, 200, 16, 20000, 80000}, {3, 1, 0, 100, 1, 5200, 60000},
      {4, 0, 0, 200, 16, 21000, 80000}, {5, 1, 0, 300, 16, 9000, 80000},  // restarted
      {6, 0, 0, 200, 1, 7000, 70000},   {8, 1, 0, 300, 1, 6000, 60000},
  };
  std::vector<SlotMemory> slots = SummariseSlots(log);
  // Samples are grouped by slot and engine, sorted in that order: (0,0), (1,0) and (1,1). The
  // count is fatal because the entries are indexed below.
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].slot, 0);
  EXPECT_EQ(slots[0].engine, 0);
  EXPECT_EQ(slots[0].samples, 3);
  // First and last follow the order of the log, not the size. Slot 0 logged 20000, 21000 and 7000,
  // so its last value is also its smallest.
  EXPECT_EQ(slots[0].first_kb, 20000);
  EXPECT_EQ(slots[0].max_kb, 21000);
  EXPECT_EQ(slots[0].last_kb, 7000);
  EXPECT_EQ(slots[0].max_vmsize_kb, 80000);
  EXPECT_EQ(slots[0].processes, 1);
  EXPECT_EQ(slots[1].slot, 1);
  EXPECT_EQ(slots[1].engine, 0);
  EXPECT_EQ(slots[1].first_kb, 5000);
  EXPECT_EQ(slots[1].max_kb, 9000);
  EXPECT_EQ(slots[1].last_kb, 6000);
  EXPECT_EQ(slots[1].max_vmsize_kb, 80000);
  // Pid 100 played games 1 and 3 and pid 300 games 5 and 8, so this pair had two processes, and
  // its figures run on across the restart.
  EXPECT_EQ(slots[1].processes, 2);
  EXPECT_EQ(slots[2].engine, 1);
  EXPECT_EQ(slots[2].samples, 1);

  // Eight games: quarters of games 1-2, 3-4, 5-6, 7-8.
  std::vector<HashMemory> hashes = SummariseHashes(log, 8);
  ASSERT_EQ(hashes.size(), 2u);
  const HashMemory& small = hashes[0];
  EXPECT_EQ(small.hash_mb, 1);
  EXPECT_EQ(small.samples[0], 2);
  // Hash size 1 has two samples in the first quarter, both from game 1: (5000 + 5100) / 2 = 5050.
  EXPECT_DOUBLE_EQ(small.mean_kb[0], 5050);
  EXPECT_EQ(small.max_kb[0], 5100);
  EXPECT_EQ(small.samples[1], 1);
  EXPECT_EQ(small.samples[2], 1);
  EXPECT_DOUBLE_EQ(small.mean_kb[2], 7000);
  EXPECT_EQ(small.samples[3], 1);
  EXPECT_DOUBLE_EQ(small.mean_kb[3], 6000);
  const HashMemory& large = hashes[1];
  EXPECT_EQ(large.hash_mb, 16);
  EXPECT_EQ(large.samples[0], 1);
  EXPECT_EQ(large.samples[1], 1);
  EXPECT_EQ(large.samples[2], 1);
  EXPECT_EQ(large.samples[3], 0);
  // No game of the last quarter used hash size 16; an empty quarter reports a mean of 0 instead of
  // dividing by zero.
  EXPECT_DOUBLE_EQ(large.mean_kb[3], 0);
}

// ------------------------------------------------- the runner as a program

std::string GameRunnerBinary() {
  std::string engine = TARVIK_BINARY;
  // The runner is looked for beside the engine. Without a slash in the path, rfind gives npos, and
  // npos + 1 wraps to 0, leaving the bare name.
  return engine.substr(0, engine.rfind('/') + 1) + "gamerunner";
}

// A file that cannot be opened reads as empty text, so a missing report shows up as a failed
// search in the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int status;
  std::string output;
};

// The command goes through the shell, which splits args at blanks. Standard error joins standard
// output in out.txt, which each call in the same directory overwrites. A runner that did not exit
// normally gives status -1.
RunResult RunGameRunner(const std::string& dir, const std::string& args) {
  std::string command = GameRunnerBinary() + " " + args + " > " + dir + "/out.txt 2>&1";
  int status = std::system(command.c_str());
  RunResult result = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir + "/out.txt")};
  return result;
}

// The memory log's rows as (engine, pid, hash) by game.
std::map<int, std::vector<std::vector<long>>> ReadMemoryLog(const std::string& path) {
  std::map<int, std::vector<std::vector<long>>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "game,slot,engine,pid,hash_mb,rss_kb,vmsize_kb");
  while (std::getline(in, line)) {
    std::vector<long> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(std::atol(cell.c_str()));
    EXPECT_EQ(fields.size(), 7u) << line;
    // The length is tested again because EXPECT does not stop the loop, and a short row must not
    // be indexed. Slot and sizes are dropped, so field 0 of a stored row is the engine, 1 the pid
    // and 2 the hash size.
    if (fields.size() == 7) rows[(int)fields[0]].push_back({fields[2], fields[3], fields[4]});
  }
  return rows;
}

// Gives each test its own folder for logs and scripts. A skip in SetUp also keeps the test body
// from running, so the tests can rely on a runner that is there and on dir_ being set.
class GameRunnerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TARVIK_EMULATOR
    GTEST_SKIP() << "the runner is a host tool; a cross-built one cannot be started here";
#endif
    if (access(GameRunnerBinary().c_str(), X_OK) != 0) GTEST_SKIP() << "gamerunner is not built";
    dir_ = MakeTempDir();
  }
  std::string dir_;
};

// Short games (a move cap of eight plies) on a generous clock, so that a
// slow machine loses no game on time.
const char* const SHORT_GAMES = "--time 4000 --inc 0 --max-plies 8 --tolerance 4000";

// With the cycle 1,2, games 1 and 3 use hash size 1 and games 2 and 4 use size 2. Two engines in
// two games each make four option lines per size. The verbose output shows what was sent, the
// memory log which process played.
TEST_F(GameRunnerProgram, ReusedEnginesPlayEveryGameWithTheGamesHashSize) {
  RunResult run = RunGameRunner(dir_, std::string(SHORT_GAMES) +
                                          " --games 4 --concurrency 1 --reuse --hash-cycle 1,2 "
                                          "--ponder-every 2 --verbose --memlog " +
                                          dir_ + "/mem.csv");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Faults: 0"), std::string::npos) << run.output;
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = run.output.find(text); at != std::string::npos;
         at = run.output.find(text, at + 1))
      n++;
    return n;
  };
  // Both engines, before each of the four games.
  EXPECT_EQ(count("> ucinewgame"), 8u);
  // The newline in the search text closes the number, so a value such as 16 would not be counted
  // as 1. In the same way "> uci\n" does not match "> ucinewgame".
  EXPECT_EQ(count("> setoption name Hash value 1\n"), 4u);
  EXPECT_EQ(count("> setoption name Hash value 2\n"), 4u);
  EXPECT_EQ(count("> uci\n"), 2u);
  EXPECT_GT(count("> go ponder"), 0u);
  auto rows = ReadMemoryLog(dir_ + "/mem.csv");
  ASSERT_EQ(rows.size(), 4u);
  std::set<long> pids[2];
  for (int game = 1; game <= 4; game++) {
    ASSERT_EQ(rows[game].size(), 2u) << "game " << game;
    for (const std::vector<long>& row : rows[game]) {
      // The log numbers the engines from 1, the array from 0.
      pids[row[0] - 1].insert(row[1]);
      EXPECT_EQ(row[2], game % 2 ? 1 : 2) << "game " << game;
    }
  }
  // One process per engine for the whole run.
  EXPECT_EQ(pids[0].size(), 1u);
  EXPECT_EQ(pids[1].size(), 1u);
  EXPECT_NE(*pids[0].begin(), *pids[1].begin());
}

// A node-limited match: every move is asked for with "go nodes N", and the
// games end without a clock (no forfeit, whatever the machine's speed).
TEST_F(GameRunnerProgram, NodeLimitedGamesAskForNodesAndRunNoClock) {
  // One millisecond with no tolerance would soon forfeit a timed game, so a run without faults
  // shows that no clock was applied.
  RunResult run = RunGameRunner(
      dir_,
      "--nodes 3000 --time 1 --inc 0 --tolerance 0 --max-plies 12 --games 2 --verbose "
      "--pgn " +
          dir_ + "/games.pgn");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Faults: 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 games, 3000 nodes a move"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("> go nodes 3000\n"), std::string::npos);
  EXPECT_EQ(run.output.find("> go wtime"), std::string::npos);
  // In PGN a TimeControl of "-" means that the game had no time control.
  EXPECT_NE(ReadFile(dir_ + "/games.pgn").find("[TimeControl \"-\"]"), std::string::npos);
  // Pondering needs a clock to ponder on.
  EXPECT_EQ(RunGameRunner(dir_, "--nodes 3000 --ponder").status, 2);
}

TEST_F(GameRunnerProgram, EngineAtFaultIsRestartedForTheNextGame) {
  // An engine that answers every go with a move that is never legal and notes
  // each start.
  const std::string script = dir_ + "/bad_engine.sh";
  // The stream is a temporary, closed at the end of this statement, so the script is complete
  // before it is made executable and started. Its $$ is the shell's own pid, which makes one line
  // per start.
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo $$ >> "
                        << dir_
                        << "/starts.txt\n"
                           "while read -r line; do\n"
                           "  case \"$line\" in\n"
                           "    uci) echo uciok ;;\n"
                           "    isready) echo readyok ;;\n"
                           "    go*) echo bestmove a1a1 ;;\n"
                           "    quit) exit 0 ;;\n"
                           "  esac\n"
                           "done\n";
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  RunResult run =
      RunGameRunner(dir_, std::string(SHORT_GAMES) + " --engine2 " + script +
                              " --games 3 --concurrency 1 --reuse --memlog " + dir_ + "/mem.csv");
  EXPECT_EQ(run.status, 1) << run.output;
  // The bad engine has to move in each of the three games, and its a1a1 is a fault every time.
  EXPECT_NE(run.output.find("Faults: 3"), std::string::npos) << run.output;
  std::stringstream starts(ReadFile(dir_ + "/starts.txt"));
  std::set<std::string> pids;
  std::string pid;
  while (starts >> pid) pids.insert(pid);
  EXPECT_EQ(pids.size(), 3u);  // a fresh process after each fault
  // The sound engine kept its one process.
  auto rows = ReadMemoryLog(dir_ + "/mem.csv");
  std::set<long> sound;
  for (const auto& game : rows)
    for (const std::vector<long>& row : game.second) {
      // Only engine 1 may appear in the log: an engine at fault leaves no memory row for that
      // game.
      EXPECT_EQ(row[0], 1);
      sound.insert(row[1]);
    }
  EXPECT_EQ(rows.size(), 3u);
  // Three games but one pid: the restart after a fault is limited to the engine that caused it.
  EXPECT_EQ(sound.size(), 1u);
}

}  // namespace
