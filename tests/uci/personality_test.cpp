// Personality files read by the Strength and Style options.
#include "uci/personality.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "eval/weights.h"
#include "search/search.h"
#include "settings/settings.h"
#include "support/engine_process.h"
#include "uci/uci.h"

namespace {

// Runs each test in a fresh folder with a "personalities/" subfolder, since
// personality files are opened relative to the working directory.
class PersonalityTest : public testing::Test {
 protected:
  std::string dir = MakeTempDir();
  char saved_cwd[4096] = "";
  void SetUp() override {
    ASSERT_NE(getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mkdir("personalities", 0755);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_cwd), 0); }
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream("personalities/" + name + ".txt") << text;
  }
  static void Line(const std::string& text) {
    char buffer[4096];
    std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    ASSERT_TRUE(HandleCommandLine(buffer));
  }
};

TEST_F(PersonalityTest, OnlySetoptionLinesActInFileOrder) {
  Write("club",
        "; a comment\nsetoption name Rook value 520\nRook 600\n"
        "   setoption name Knight value 300\nsetoption name Knight value 310\r\n"
        "comment setoption name Queen value 1\n");
  Line("setoption name Strength value club");
  EXPECT_EQ(PieceValue[ROOK], 520);
  EXPECT_EQ(PieceValue[KNIGHT], 310);
  EXPECT_EQ(PieceValue[QUEEN], 975);
  EXPECT_STREQ(Options.level_name, "club");
}

TEST_F(PersonalityTest, StyleReadsItsFileAndRecordsItsName) {
  Write("sharp", "setoption name OwnAttack value 150\nsetoption name LMRbase value 8\n");
  Line("setoption name Style value sharp");
  EXPECT_EQ(Weights.own_attack, 150);
  EXPECT_EQ(SearchParams.lmr_base, 8);
  EXPECT_STREQ(Options.style_name, "sharp");
}

TEST_F(PersonalityTest, MissingFileStillSetsTheName) {
  Line("setoption name Strength value nowhere");
  EXPECT_STREQ(Options.level_name, "nowhere");
  EXPECT_EQ(PieceValue[ROOK], 500);
}

TEST_F(PersonalityTest, NestedPersonalityKeepsTheOuterName) {
  Write("outer", "setoption name Strength value inner\nsetoption name Bishop value 340\n");
  Write("inner", "setoption name Bishop value 330\nsetoption name Knight value 333\n");
  Line("setoption name Strength value outer");
  EXPECT_EQ(PieceValue[KNIGHT], 333);
  EXPECT_EQ(PieceValue[BISHOP], 340);  // the outer file's later line wins
  EXPECT_STREQ(Options.level_name, "outer");
}

TEST_F(PersonalityTest, SelfReferenceDoesNotRecurseForever) {
  Write("loop", "setoption name Style value loop\nsetoption name Queen value 990\n");
  Line("setoption name Style value loop");
  EXPECT_EQ(PieceValue[QUEEN], 990);
  EXPECT_STREQ(Options.style_name, "loop");
}

// Ten self-references a file multiplied the reads at every nesting level
// (10^8 file reads: the option never returned). The reads of one option are
// bounded, and the settings still apply.
TEST_F(PersonalityTest, FileNamingItselfManyTimesEnds) {
  std::string text;
  for (int i = 0; i < 10; i++)
    text += "setoption name Style value fan\nsetoption name Strength value fan\n";
  Write("fan", text + "setoption name Queen value 990\n");
  Line("setoption name Style value fan");
  EXPECT_EQ(PieceValue[QUEEN], 990);
  EXPECT_STREQ(Options.style_name, "fan");
  EXPECT_STREQ(Options.level_name, "fan");
  // The bound is per option: the next one reads its file again.
  Write("fan", "setoption name Queen value 980\n");
  Line("setoption name Style value fan");
  EXPECT_EQ(PieceValue[QUEEN], 980);
}

TEST_F(PersonalityTest, CannotSwitchACheckOption) {
  Write("sneaky",
        "setoption name Analyse value true\nsetoption name UCI_LimitStrength value true\n");
  Line("setoption name Strength value sneaky");
  EXPECT_EQ(Options.analyse, 0);
  EXPECT_EQ(Options.limit_strength, 0);
}

TEST_F(PersonalityTest, NamesThatLeaveTheFolderOpenNothing) {
  // A file outside the folder that a bad name would reach.
  std::ofstream("evil.txt") << "setoption name Queen value 1\n";
  mkdir("personalities/sub", 0755);
  std::ofstream("personalities/sub/x.txt") << "setoption name Queen value 2\n";
  for (const char* name : {"../evil", "sub/x", "..", "averyveryverylongname"}) {
    EXPECT_FALSE(ReadPersonalityFile(name)) << name;
    EXPECT_EQ(PieceValue[QUEEN], 975) << name;
  }
  Line("setoption name Strength value ../evil");
  EXPECT_EQ(PieceValue[QUEEN], 975);
  EXPECT_STREQ(Options.level_name, "../evil");
}

}  // namespace
