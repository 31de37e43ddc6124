// The configuration file: user mode and combo lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "settings/settings.h"
#include "support/engine_process.h"
#include "uci/config.h"

namespace {

// Writes small configuration files into a temporary folder, has ReadConfigFile parse them and
// checks the result in the global Options. Each test gets its own path, and TearDown removes the
// file.
struct ConfigFixture : testing::Test {
  std::string path = MakeTempDir() + "/tarvik.ini";
  void TearDown() override { std::remove(path.c_str()); }
  void Read(const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path) << text;
    ReadConfigFile(path.c_str());
  }
};

TEST_F(ConfigFixture, NoFileKeepsPowerModeAndTheBuiltInLists) {
  ReadConfigFile((path + ".missing").c_str());
  EXPECT_EQ(Options.user_mode, USER_POWER);
  EXPECT_STREQ(Options.strength_list, " var GM");
  EXPECT_STREQ(Options.style_list, " var tarvik");
  EXPECT_STREQ(Options.book_list,
               " var active var broad var classic var hypermodern var gambit var normal var "
               "tarvik var tournament");
}

TEST_F(ConfigFixture, CommentOnlyFileGivesNormalModeAndEmptyLists) {
  // The commented-out mode has no effect, yet a file that exists still replaces the power mode and
  // built-in lists kept when there is none.
  Read(";user power\n");
  EXPECT_EQ(Options.user_mode, USER_NORMAL);
  EXPECT_STREQ(Options.book_list, "");
  EXPECT_STREQ(Options.strength_list, "");
  EXPECT_STREQ(Options.style_list, "");
}

TEST_F(ConfigFixture, ListsKeepTheirTextExactly) {
  Read(
      "bookstyle var wide var narrow\nplaystyle var tarvik var solid\n"
      "  playstrength  var Club var GM\r\n");
  EXPECT_STREQ(Options.book_list, " var wide var narrow");
  EXPECT_STREQ(Options.style_list, " var tarvik var solid");
  // Blanks before the keyword and the line ending are dropped, but both blanks after the keyword
  // stay.
  EXPECT_STREQ(Options.strength_list, "  var Club var GM");
}

TEST_F(ConfigFixture, UserModeTextAnywhereWinsOverAListLine) {
  Read("user power\nbookstyle var a var user normal\n");
  EXPECT_EQ(Options.user_mode, USER_NORMAL);
  EXPECT_STREQ(Options.book_list, "");  // the line set the mode, not the list
}

TEST_F(ConfigFixture, LaterLinesWin) {
  Read("user normal\nplaystyle var a\nuser power\nplaystyle var b\n");
  EXPECT_EQ(Options.user_mode, USER_POWER);
  EXPECT_STREQ(Options.style_list, " var b");
}

TEST_F(ConfigFixture, OverlongLinesArriveInPieces) {
  std::string list = " var " + std::string(600, 'x');
  Read("playstyle" + list + "\n");
  // The first piece holds 511 characters, 9 of them the keyword, so 502 remain: " var " and 497
  // x's. The other 103 x's come as a piece without a keyword and leave the list alone.
  EXPECT_EQ(std::string(Options.style_list), list.substr(0, 511 - 9));
}

}  // namespace
