// The learning table: loading "lrn.dat", the probe's depth rule, recording
// and the table's capacity.
#include "book/learning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "board/position.h"
#include "support/engine_process.h"

namespace {

// Checks the global LearnTable through its three functions: LoadLearnFile fills it from a file,
// LearnRecord stores a result for a position and LearnProbe asks for one of at least a given
// depth. An entry holds a key, a depth and a score, and its key is the position's key shifted
// right by two, as computed here. The table outlives a test, so tests set its count or load a file
// before using it.
uint64_t Key(const char* fen) {
  Position pos;
  SetupFromFen(pos, fen);
  return pos.key >> 2;
}

// Ends after the en passant field, without the two move counters of a full FEN.
const char kFen[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";

struct LearningFixture : testing::Test {
  std::string dir = MakeTempDir();
  std::string path = dir + "/lrn.dat";
  void TearDown() override {
    std::remove(path.c_str());
    // The table is global, so it is emptied for the next test.
    LearnTable.count = 0;
  }
};

TEST_F(LearningFixture, LoadsKeysDepthsAndScores) {
  {
    // The inner block closes the stream, so the text is on disk before it is loaded.
    std::ofstream f(path);
    f << Key(kFen) << " 24 -35\n";
    // Leading blanks, a comma within a number, a plus sign and trailing words must all be
    // accepted.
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
  // A missing file empties this table, unlike the guide book, which keeps its old one.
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
  // Depth 24 answers requests for 24 and 8, but not for 28.
  EXPECT_FALSE(LearnProbe(pos, 28, &score));
  // An unusable entry stops the scan: the node is searched.
  LearnTable.entries[0].score = LEARN_UNUSABLE;
  EXPECT_FALSE(LearnProbe(pos, 8, &score));
}

TEST_F(LearningFixture, ShallowEntriesOfTheKeyArePassedOver) {
  Position pos;
  SetupFromFen(pos, kFen);
  LearnTable.count = 2;
  // Written directly, because LearnRecord would keep one entry for the position. The scan passes
  // depth 8, too shallow for 20, and takes the score at depth 32.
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
  // Equal depth overwrites as well: 40 replaces 20, while the result of depth 12 was refused.
  EXPECT_EQ(LearnTable.entries[0].score, 40);
}

TEST_F(LearningFixture, FullTableTakesNoNewPositions) {
  {
    std::ofstream f(path);
    // The last ten lines exceed the table and must be dropped.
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
