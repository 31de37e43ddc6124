// The learning table: loading "lrn.dat", the probe's depth rule, recording
// and the table's capacity.
#include "search/learning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "board/position.h"
#include "book/book_fixture.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "support/engine_process.h"

namespace {

uint64_t Key(const char* fen) {
  Position pos;
  SetupFromFen(pos, fen);
  return pos.key >> 2;
}

const char kFen[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";

// Fills the learning table with every position two plies after pos, each
// learned at depth 400 (100 plies) with the given score.
void LearnEveryPositionTwoPliesOn(Position pos, int score) {
  Move first[MAX_MOVES], second[MAX_MOVES];
  const int n = GenerateLegalMoves(pos, first);
  LearnTable.count = 0;
  for (int i = 0; i < n; i++) {
    Position after = pos;
    UndoInfo undo;
    MakeMove(after, first[i], undo);
    const int m = GenerateLegalMoves(after, second);
    for (int j = 0; j < m; j++) {
      Position two = after;
      MakeMove(two, second[j], undo);
      LearnTable.entries[LearnTable.count++] = {two.key >> 2, 400, score};
    }
  }
}

// A silent three-ply search of pos that reads no input; returns its output.
std::string SearchThreePlies(Position& pos) {
  SearchReadsInput = 0;
  ResetTimeControl();
  TimeControl.depth = 3;
  const std::string out = CaptureStdout([&] { Iterate(pos); });
  SearchReadsInput = 1;
  return out;
}

struct LearningFixture : testing::Test {
  std::string dir = MakeTempDir();
  std::string path = dir + "/lrn.dat";
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(LearningFixture, LoadsKeysDepthsAndScores) {
  {
    std::ofstream f(path);
    f << Key(kFen) << " 24 -35\n";
    f << "  12,345 8 +7 ignored\n";
    f << "99 4 -32767\n";
  }
  LoadLearnFile(path.c_str());
  ASSERT_EQ(LearnTable.count, 3);
  EXPECT_EQ(LearnTable.entries[0].key, Key(kFen));
  EXPECT_EQ(LearnTable.entries[0].depth, 24);
  EXPECT_EQ(LearnTable.entries[0].score, -35);
  EXPECT_EQ(LearnTable.entries[1].key, 12345u);
  EXPECT_EQ(LearnTable.entries[1].score, 7);
  EXPECT_EQ(LearnTable.entries[2].score, LEARN_UNUSABLE);
  LoadLearnFile((dir + "/missing.dat").c_str());
  EXPECT_EQ(LearnTable.count, 0);
}

TEST_F(LearningFixture, ProbeNeedsEnoughStoredDepth) {
  Position pos;
  SetupFromFen(pos, kFen);
  LearnTable.count = 0;
  LearnRecord(pos, 24, 50);
  int score = 0;
  EXPECT_TRUE(LearnProbe(pos, 24, &score));
  EXPECT_EQ(score, 50);
  EXPECT_TRUE(LearnProbe(pos, 8, &score));
  EXPECT_FALSE(LearnProbe(pos, 28, &score));
  // An unusable entry stops the scan: the node is searched.
  LearnTable.entries[0].score = LEARN_UNUSABLE;
  EXPECT_FALSE(LearnProbe(pos, 8, &score));
}

TEST_F(LearningFixture, ShallowEntriesOfTheKeyArePassedOver) {
  Position pos;
  SetupFromFen(pos, kFen);
  LearnTable.count = 2;
  LearnTable.entries[0] = {pos.key >> 2, 8, 11};
  LearnTable.entries[1] = {pos.key >> 2, 32, 22};
  int score = 0;
  ASSERT_TRUE(LearnProbe(pos, 20, &score));
  EXPECT_EQ(score, 22);
}

TEST_F(LearningFixture, DeeperResultsOverwriteShallowerDoNot) {
  Position pos;
  SetupFromFen(pos, kFen);
  LearnTable.count = 0;
  LearnRecord(pos, 16, 10);
  LearnRecord(pos, 24, 20);
  EXPECT_EQ(LearnTable.count, 1);
  EXPECT_EQ(LearnTable.entries[0].score, 20);
  LearnRecord(pos, 12, 30);
  EXPECT_EQ(LearnTable.entries[0].score, 20);
  LearnRecord(pos, 24, 40);
  EXPECT_EQ(LearnTable.entries[0].score, 40);
}

// A learned score comes from the file unchecked. The search negates it two
// plies below the root: -2147483648 overflowed there, and any score beyond
// the mate scores broke the search's windows. The probe gives such a score as
// the mate score of its sign; the unusable mark keeps its meaning.
TEST_F(LearningFixture, ScoresBeyondTheMateScoresAreGivenAsMateScores) {
  Position pos;
  SetupFromFen(pos, kFen);
  const struct {
    int stored, probed;
  } cases[] = {
      {-2147483647 - 1, -SCORE_MATE},
      {2147483647, SCORE_MATE},
      {-32001, -SCORE_MATE},
      {32766, SCORE_MATE},
      {-32000, -32000},
      {31990, 31990},
      {-31990, -31990},
      {0, 0},
  };
  for (const auto& c : cases) {
    LearnTable.count = 1;
    LearnTable.entries[0] = {pos.key >> 2, 8, c.stored};
    int score = 0;
    ASSERT_TRUE(LearnProbe(pos, 8, &score)) << c.stored;
    EXPECT_EQ(score, c.probed) << c.stored;
  }
}

TEST_F(LearningFixture, SearchTakesExtremeLearnedScoresTwoPliesDown) {
  // Every position two plies from the start learned at -2147483648.
  Position start;
  SetupFromFen(start, START_FEN);
  LearnEveryPositionTwoPliesOn(start, -2147483647 - 1);
  Options.position_learning = 1;
  const std::string out = SearchThreePlies(start);
  Options.position_learning = 0;
  EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
  EXPECT_GE(MainSearcher().root_score, -SCORE_MATE);
  EXPECT_LE(MainSearcher().root_score, SCORE_MATE);
}

// Learning is off only while the strength is really limited: the top level
// (the limit switched on at UCI_Elo 2600) weakens nothing and still learns.
TEST_F(LearningFixture, OnlyAWeakenedSearchIgnoresLearning) {
  struct Case {
    int limit, elo;
    bool learns;
  } cases[] = {{0, 1350, true}, {1, 2600, true}, {1, 3000, true}, {1, 2000, false}};
  Position start;
  SetupFromFen(start, START_FEN);
  const Settings saved = Options;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " elo " << c.elo);
    // Every position two plies from the start learned deep, at 1234 for
    // White to move there; the search takes it as the root score.
    LearnEveryPositionTwoPliesOn(start, 1234);
    const int seeded = LearnTable.count;
    TransClear();  // no stored result may answer before the learned ones
    Options.position_learning = 1;
    Options.limit_strength = c.limit;
    Options.uci_elo = c.elo;
    SearchThreePlies(start);
    Options = saved;
    EXPECT_EQ(MainSearcher().root_score == 1234, c.learns) << MainSearcher().root_score;
    EXPECT_EQ(LearnTable.count > seeded, c.learns) << "root scores recorded";
  }
}

TEST_F(LearningFixture, FullTableTakesNoNewPositions) {
  {
    std::ofstream f(path);
    for (int i = 0; i < LEARN_CAPACITY + 10; i++) f << i + 1 << " 4 " << i << "\n";
  }
  LoadLearnFile(path.c_str());
  EXPECT_EQ(LearnTable.count, LEARN_CAPACITY);
  Position pos;
  SetupFromFen(pos, kFen);
  LearnRecord(pos, 24, 5);
  EXPECT_EQ(LearnTable.count, LEARN_CAPACITY);
  int score;
  EXPECT_FALSE(LearnProbe(pos, 4, &score));
}

}  // namespace
