// Several lines (MultiPV), the progress lines of a long search, the answer
// in a position without a legal move, and Move Overhead, as an interface
// sees them. A one-thread search is deterministic, so node-limited runs can
// be held against a full one line by line.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/transcript.h"

namespace {

// One "info depth" line of a search, taken apart.
struct InfoLine {
  int depth = 0;
  int multipv = 0;  // 0: no multipv field
  std::string nodes;
  std::string score;  // "cp 25", "mate 1"
  std::string pv;
  std::string first;  // the pv's first move
};

const std::regex kInfoLine(
    "info depth (\\d+)( multipv (\\d+))? time \\d+ nodes (\\d+) nps \\d+ score ((cp|mate) -?\\d+) "
    "pv ((([a-h][1-8][a-h][1-8][nbrq]?) )+)");

// The info depth lines of an output, in order, without the progress lines
// of a search past its first second (slow builds get there); any other line
// starting with "info depth" fails the test.
std::vector<InfoLine> InfoLines(const std::string& out, std::string* bestmove = nullptr) {
  std::vector<InfoLine> lines;
  for (const std::string& line : Lines(out)) {
    if (StartsWith(line, "bestmove") && bestmove != nullptr) *bestmove = line;
    if (!StartsWith(line, "info depth") || line.find(" currmove ") != std::string::npos) continue;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, kInfoLine)) << line;
    if (m.empty()) continue;
    InfoLine info;
    info.depth = std::stoi(m[1]);
    info.multipv = m[3].matched ? std::stoi(m[3]) : 0;
    info.nodes = m[4];
    info.score = m[5];
    info.pv = m[7];
    info.first = m[9].matched ? info.pv.substr(0, info.pv.find(' ')) : "";
    lines.push_back(info);
  }
  return lines;
}

// A score as a number that orders like the scores themselves: a mate in
// fewer moves above a mate in more, above every centipawn score.
long ScoreRank(const std::string& score) {
  const int value = std::stoi(score.substr(score.find(' ') + 1));
  if (score[0] == 'c') return value;
  return value > 0 ? 1000000 - value : -1000000 - value;
}

// The lines each finished iteration ends with: for every depth, its last
// `count` lines (the mid-iteration lines of line 1 come before them).
std::map<int, std::vector<InfoLine>> IterationBlocks(const std::vector<InfoLine>& lines,
                                                     size_t count) {
  std::map<int, std::vector<InfoLine>> all, blocks;
  for (const InfoLine& l : lines) all[l.depth].push_back(l);
  for (auto& [depth, group] : all) {
    const size_t n = group.size() < count ? group.size() : count;
    blocks[depth].assign(group.end() - n, group.end());
  }
  return blocks;
}

struct LinesCase {
  const char* name;
  const char* fen;
  int multipv;
  const char* go;
  size_t lines;                 // lines each iteration shows
  std::set<std::string> moves;  // when not empty, the only first moves allowed
};

class MultiPvLines : public testing::TestWithParam<LinesCase> {};

// Every finished iteration prints its lines numbered 1..n, best first, with
// distinct first moves; the earlier lines of a depth are line 1's
// improvements; bestmove is the last line 1's first move.
TEST_P(MultiPvLines, EachIterationShowsItsLinesBestFirst) {
  const LinesCase& c = GetParam();
  const std::string out = RunSearch("setoption name MultiPV value " + std::to_string(c.multipv) +
                                    "\nposition fen " + c.fen + "\n" + c.go + "\n");
  std::string bestmove;
  const std::vector<InfoLine> lines = InfoLines(out, &bestmove);
  ASSERT_FALSE(lines.empty()) << out;
  std::map<int, int> per_depth;
  for (const InfoLine& l : lines) per_depth[l.depth]++;
  for (const auto& [depth, block] : IterationBlocks(lines, c.lines)) {
    ASSERT_EQ(block.size(), c.lines) << "depth " << depth << "\n" << out;
    std::set<std::string> firsts;
    for (size_t i = 0; i < block.size(); i++) {
      EXPECT_EQ(block[i].multipv, (int)i + 1) << "depth " << depth;
      EXPECT_TRUE(firsts.insert(block[i].first).second) << "depth " << depth << " " << block[i].pv;
      if (!c.moves.empty()) {
        EXPECT_EQ(c.moves.count(block[i].first), 1u) << block[i].pv;
      }
      if (i > 0) {
        EXPECT_GE(ScoreRank(block[i - 1].score), ScoreRank(block[i].score)) << "depth " << depth;
      }
    }
  }
  // Before its closing block, a depth prints only line 1's new best moves.
  std::map<int, size_t> seen_at_depth;
  for (const InfoLine& l : lines) {
    EXPECT_GE(l.multipv, 1) << "every line is numbered";
    const size_t index = seen_at_depth[l.depth]++;
    if (index + c.lines < (size_t)per_depth[l.depth]) {
      EXPECT_EQ(l.multipv, 1) << "depth " << l.depth << " " << l.pv;
    }
  }
  const InfoLine best = IterationBlocks(lines, c.lines).rbegin()->second.front();
  EXPECT_EQ(StartsWith(bestmove, "bestmove " + best.first), true) << bestmove;
}

const LinesCase kLinesCases[] = {
    {"ThreeFromTheStart",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     3,
     "go depth 7",
     3,
     {}},
    {"MoreAskedThanThereAreMoves", "7k/8/8/8/8/8/8/K6R b - - 0 1", 5, "go depth 6", 2, {}},
    {"OneLegalMove", "7k/8/8/8/8/8/8/K5R1 b - - 0 1", 3, "go depth 6", 1, {"h8h7"}},
    {"AmongTheSearchmoves",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     3,
     "go depth 6 searchmoves e2e4 d2d4",
     2,
     {"e2e4", "d2d4"}},
    {"AMiddlegame",
     "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
     4,
     "go depth 6",
     4,
     {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, MultiPvLines, testing::ValuesIn(kLinesCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Two mates in one and a mate in two: the lines say so exactly.
TEST(MultiPv, MateScoresOfEachLine) {
  const std::string out = RunSearch(
      "setoption name MultiPV value 3\nposition fen 7k/8/6K1/8/8/8/1R6/R7 w - - 0 1\n"
      "go depth 5\n");
  const std::vector<InfoLine> lines = InfoLines(out);
  ASSERT_FALSE(lines.empty());
  const std::vector<InfoLine> last = IterationBlocks(lines, 3).rbegin()->second;
  ASSERT_EQ(last.size(), 3u) << out;
  EXPECT_EQ(last[0].score, "mate 1");
  EXPECT_EQ(last[1].score, "mate 1");
  EXPECT_EQ(last[2].score, "mate 2");
  EXPECT_EQ((std::set<std::string>{last[0].pv, last[1].pv}),
            (std::set<std::string>{"a1a8 ", "b2b8 "}));
}

// A search that the node budget stops in the middle of an iteration prints
// only lines that a search without the stop prints too, at the same depth
// with the same score: nothing cut short is shown with a made-up score. (The
// node counts and numbers may differ: the lines that finished before the stop
// are printed at the stop, sorted among themselves.)
TEST(MultiPv, AStoppedSearchShowsOnlyFinishedLines) {
  const std::string setup =
      "setoption name MultiPV value 3\nposition fen "
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8\n";
  const std::vector<InfoLine> full = InfoLines(RunSearch(setup + "go depth 9\n"));
  std::set<std::string> known;
  for (const InfoLine& l : full) known.insert(std::to_string(l.depth) + "/" + l.score + "/" + l.pv);
  ASSERT_FALSE(full.empty());
  const long total = std::stol(full.back().nodes);
  int cut_after_line_two = 0;  // stops between line 2 and line 3 of an iteration
  for (int part = 1; part < 24; part++) {
    const long budget = total * part / 24;
    const std::string out = RunSearch(setup + "go nodes " + std::to_string(budget) + "\n");
    std::string bestmove;
    const std::vector<InfoLine> cut = InfoLines(out, &bestmove);
    ASSERT_FALSE(cut.empty()) << budget;
    for (const InfoLine& l : cut)
      EXPECT_EQ(known.count(std::to_string(l.depth) + "/" + l.score + "/" + l.pv), 1u)
          << "budget " << budget << ": " << l.depth << " " << l.multipv << " " << l.score << " "
          << l.pv;
    std::set<int> numbers;
    for (const InfoLine& l : cut)
      if (l.depth == cut.back().depth) numbers.insert(l.multipv);
    cut_after_line_two += numbers.count(2) && !numbers.count(3);
    // The move played is the first move of the best line shown last.
    const InfoLine* best = nullptr;
    for (const InfoLine& l : cut)
      if (l.multipv == 1) best = &l;
    ASSERT_NE(best, nullptr);
    EXPECT_TRUE(StartsWith(bestmove, "bestmove " + best->first)) << bestmove << " " << best->pv;
  }
  EXPECT_GE(cut_after_line_two, 1) << "no budget stopped the search in its third line";
}

// MultiPV 1, and a value below the range (held to 1), print what the
// default prints, with no multipv field.
TEST(MultiPv, OneLineIsTheDefaultOutput) {
  const std::string go = "position startpos moves e2e4 c7c5\ngo depth 9\n";
  const std::vector<InfoLine> plain = InfoLines(RunSearch(go));
  ASSERT_FALSE(plain.empty());
  for (const char* value : {"1", "0", "-3"}) {
    const std::vector<InfoLine> lines =
        InfoLines(RunSearch(std::string("setoption name MultiPV value 3\n") +
                            "setoption name multipv value " + value + "\n" + go));
    ASSERT_EQ(lines.size(), plain.size()) << value;
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i].multipv, 0);
      EXPECT_EQ(lines[i].nodes, plain[i].nodes);
      EXPECT_EQ(lines[i].score, plain[i].score);
      EXPECT_EQ(lines[i].pv, plain[i].pv);
    }
  }
}

// While the strength is limited one line is searched, unnumbered, whatever
// MultiPV says.
TEST(MultiPv, ALimitedStrengthSearchesOneLine) {
  const std::string out = RunSearch(
      "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200\n"
      "setoption name MultiPV value 3\nposition startpos\ngo depth 5\n");
  const std::vector<InfoLine> lines = InfoLines(out);
  ASSERT_FALSE(lines.empty()) << out;
  for (const InfoLine& l : lines) EXPECT_EQ(l.multipv, 0) << l.pv;
}

const std::regex kCurrmove(
    "info depth (\\d+) currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber "
    "(\\d+)");
const std::regex kProgress("info nodes (\\d+) nps (\\d+) time (\\d+) hashfull (\\d+)");

// From the first second on, about once a second: the root move when it has
// changed, and the node count, rate, time and table use. A search that
// ends sooner prints none of it.
TEST(SearchProgress, ShownOnlyAfterTheFirstSecond) {
  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "position startpos moves e2e4");
  SendLine(e, "go infinite");
  std::vector<std::string> lines;
  std::string text;
  int seen = 0;
  while (seen < 2 && ReadLine(e, text, 60000)) {
    lines.push_back(text);
    seen += StartsWith(text, "info nodes ");
  }
  ASSERT_EQ(seen, 2);
  SendLine(e, "stop");
  std::vector<std::string> rest;
  ASSERT_TRUE(ReadSearch(e, rest, 10000));
  lines.insert(lines.end(), rest.begin(), rest.end());
  EXPECT_EQ(StopEngine(e), 0);
  int progress = 0, last_time = 0, currmoves = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, kProgress)) {
      const int time = std::stoi(m[3]), hashfull = std::stoi(m[4]);
      EXPECT_GE(time, 1000) << line;
      EXPECT_GE(time - last_time, 1000) << line;
      EXPECT_GE(hashfull, 0);
      EXPECT_LE(hashfull, 1000);
      last_time = time;
      progress++;
    } else if (std::regex_match(line, m, kCurrmove)) {
      EXPECT_GE(std::stoi(m[2]), 1);
      currmoves++;
    } else {
      EXPECT_TRUE(StartsWith(line, "info depth") || StartsWith(line, "bestmove")) << line;
    }
  }
  EXPECT_GE(progress, 2);
  EXPECT_LE(currmoves, progress);

  for (const char* go : {"go depth 6", "go movetime 300"}) {
    for (const std::string& line : Lines(RunSearch(std::string("position startpos\n") + go + "\n")))
      EXPECT_TRUE((StartsWith(line, "info depth") && line.find("currmove") == std::string::npos) ||
                  StartsWith(line, "bestmove"))
          << go << ": " << line;
  }
}

// Checkmated and stalemated: a score before the null move, in both user
// modes' closing lines.
TEST(NoLegalMove, ScoreThenTheNullMove) {
  const struct {
    const char* fen;
    const char* answer;
  } cases[] = {
      {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", "info depth 0 score mate 0\nbestmove 0000\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0\nbestmove 0000\n"},
  };
  for (const auto& c : cases) {
    for (const char* go : {"go depth 5", "go wtime 1000 btime 1000", "go infinite\nstop"})
      EXPECT_EQ(RunSearch(std::string("position fen ") + c.fen + "\n" + go + "\n"), c.answer)
          << c.fen << " " << go;
  }
}

// The overhead comes off the clock: with all of it kept back, the search
// has no time and stops after its first iteration, as on an empty clock.
TEST(MoveOverhead, KeptBackFromTheClock) {
  auto deepest = [](const std::string& out) {
    int depth = 0;
    for (const InfoLine& l : InfoLines(out)) depth = l.depth > depth ? l.depth : depth;
    return depth;
  };
  // The last move before the time control: 4.5 s of 5, to depth 3 at most.
  const std::string go = "position startpos\ngo wtime 5000 btime 5000 movestogo 1 depth 3\n";
  EXPECT_EQ(deepest(RunSearch(go)), 3);
  EXPECT_EQ(deepest(RunSearch("setoption name Move Overhead value 5000\n" + go)), 1);
  EXPECT_EQ(deepest(RunSearch("setoption name move overhead value 99999\n" + go)), 1);
  EXPECT_EQ(deepest(RunSearch("setoption name Move Overhead value -50\n" + go)), 3);
}

}  // namespace
