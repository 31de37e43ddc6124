// "setoption" and the check-option scan, through the command loop's own
// line handler.
#include "uci/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "search/search.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "support/uci_answer.h"
#include "uci/uci.h"

namespace {

class OptionsTest : public testing::Test {
 protected:
  static void Line(const std::string& text) {
    char buffer[4096];
    std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    ASSERT_TRUE(HandleCommandLine(buffer));
  }
};

// A piece value changed after the position was set up: the game position's
// material and piece-square sums follow it, so that making a move (which
// adds and takes away the new values) keeps them consistent.
TEST_F(OptionsTest, APieceValueChangeRecountsTheGamePosition) {
  Line("position startpos moves e2e4 d7d5");
  const int before = GamePosition.material[WHITE];
  Line("setoption name Queen value 700");
  EXPECT_EQ(GamePosition.material[WHITE], before - DEFAULT_PIECE_VALUE[QUEEN] + 700);
  EXPECT_TRUE(IncrementalFieldsMatch(GamePosition));
  UndoInfo undo;
  MakeMove(GamePosition, TextToMove(GamePosition, "e4d5"), undo);
  EXPECT_TRUE(IncrementalFieldsMatch(GamePosition));
  Line("setoption name Queen value " + std::to_string(DEFAULT_PIECE_VALUE[QUEEN]));
}

TEST_F(OptionsTest, SpinValuesAreStoredWithoutRangeChecks) {
  Line("setoption name Queen value 5000");
  EXPECT_EQ(PieceValue[QUEEN], 5000);
  Line("setoption name Queen value abc");
  EXPECT_EQ(PieceValue[QUEEN], 0);
  Line("setoption name Queen value -7x");
  EXPECT_EQ(PieceValue[QUEEN], -7);
  Line("setoption name queen value 900");  // names match in any case
  EXPECT_EQ(PieceValue[QUEEN], 900);
  Line("setoption name QUEEN value -7");
  EXPECT_EQ(PieceValue[QUEEN], -7);
  Line("setoption name Queen value");  // no value: unchanged
  Line("setoption name Queen");
  EXPECT_EQ(PieceValue[QUEEN], -7);

  const struct {
    const char* name;
    int* setting;
  } spins[] = {
      {"Rook", &PieceValue[ROOK]},
      {"Bishop", &PieceValue[BISHOP]},
      {"Knight", &PieceValue[KNIGHT]},
      {"OwnMobility", &Weights.own_mobility},
      {"OppMobility", &Weights.opp_mobility},
      {"OwnAttack", &Weights.own_attack},
      {"OppAttack", &Weights.opp_attack},
      {"LMRbase", &SearchParams.lmr_base},
      {"LMRstep", &SearchParams.lmr_step},
      {"FutilityDepth", &SearchParams.futility_depth},
      {"FutilityBase", &SearchParams.futility_base},
      {"FutilityStep", &SearchParams.futility_step},
  };
  for (const auto& s : spins) {
    Line(std::string("setoption name ") + s.name + " value 1234");
    EXPECT_EQ(*s.setting, 1234) << s.name;
  }
}

// Values near the int limit overflowed the evaluation's sums: two queens of
// 2147483647 added up to a negative material count. Such values are bounded
// to -30000..30000 when stored.
TEST_F(OptionsTest, SpinValuesAreBoundedFarOutsideTheAnnouncedRange) {
  const struct {
    const char* value;
    int stored;
  } cases[] = {
      {"30000", 30000},   {"30001", 30000},        {"2147483647", 30000}, {"99999999999", 30000},
      {"-30000", -30000}, {"-2147483648", -30000}, {"-30001", -30000},    {"29999", 29999},
  };
  for (const auto& c : cases) {
    Line(std::string("setoption name FutilityStep value ") + c.value);
    EXPECT_EQ(SearchParams.futility_step, c.stored) << c.value;
  }

  Line("setoption name Queen value 2147483647");
  EXPECT_EQ(PieceValue[QUEEN], 30000);
  Line("position fen 3qk3/8/8/8/8/8/8/QQ2K3 w - - 0 1");
  EXPECT_EQ(Evaluate(GamePosition, -32000, 32000), 29999) << "a queen up is a win";
  Line("setoption name OwnMobility value 2147483647");
  Line("setoption name OppAttack value -2147483648");
  const int score = Evaluate(GamePosition, -32000, 32000);
  EXPECT_GE(score, -29999);
  EXPECT_LE(score, 29999);
}

TEST_F(OptionsTest, HashResizesAndClearHashEmpties) {
  Line("setoption name Hash value 64");
  EXPECT_EQ(TransEntries, 4194304u);
  TransDate = 5;
  TransStore(99, 1, 0, BOUND_EXACT, 8, 0);
  Line("setoption name   Clear   Hash");
  EXPECT_EQ(TransMove(99), 0);
  EXPECT_EQ(TransDate, 0);
  EXPECT_EQ(TransEntries, 4194304u);
  Line("setoption name Hash value 1");
  EXPECT_EQ(TransEntries, 65536u);
}

TEST_F(OptionsTest, CheckOptionsAreSwitchedByTheScan) {
  const struct {
    const char* line;
    int analyse;
  } steps[] = {
      {"setoption name Analyse value true", 1},
      {"setoption name Analyse", 1},  // no "value": the text is not found
      {"setoption name Analyse value false", 0},
      {"setoption name Analyse value true", 1},
      {"setoption name Analyse value TRUE", 1},   // the value in any case
      {"setoption name analyse value False", 0},  // and the name
      {"setoption name ANALYSE value True", 1},
      {"SETOPTION NAME Analyse VALUE false", 1},   // the keywords are exact
      {"setoption name  Analyse value false", 1},  // not the exact text
      {"isready setoption name Analyse value false", 0},
  };
  for (const auto& s : steps) {
    Line(s.line);
    EXPECT_EQ(Options.analyse, s.analyse) << s.line;
  }
  const struct {
    const char* name;
    int* flag;
  } checks[] = {
      {"UCI_LimitStrength", &Options.limit_strength},
      {"Verbose", &Options.verbose},
      {"VerifyBook", &Options.verify_book},
      {"PositionLearning", &Options.position_learning},
  };
  for (const auto& c : checks) {
    Line(std::string("hello setoption name ") + c.name + " value true");
    EXPECT_EQ(*c.flag, 1) << c.name;
    Line(std::string("setoption name ") + c.name + " value maybe");
    EXPECT_EQ(*c.flag, 0) << c.name;
  }
  // The parser itself leaves the check options alone.
  ParseSetOption("name Verbose value true");
  EXPECT_EQ(Options.verbose, 0);
}

TEST_F(OptionsTest, EloSwitchesLimitationOnOnlyInNormalMode) {
  Line("setoption name UCI_Elo value 1800");
  EXPECT_EQ(Options.uci_elo, 1800);
  EXPECT_EQ(Options.limit_strength, 0);
  Options.user_mode = USER_NORMAL;
  Line("setoption name UCI_Elo value 1700");
  EXPECT_EQ(Options.uci_elo, 1700);
  EXPECT_EQ(Options.limit_strength, 1);
}

TEST_F(OptionsTest, SelectionNamesAreRecordedAndCutToFit) {
  Line("setoption name Strength value club player");
  EXPECT_STREQ(Options.level_name, "club player");
  Line("setoption name Style value   solid");
  EXPECT_STREQ(Options.style_name, "solid");
  Line("setoption name Book value hypermodern");
  EXPECT_STREQ(Options.book_name, "hypermodern");
  std::string long_value(60, 'x');
  Line("setoption name Book value " + long_value);
  EXPECT_EQ(std::string(Options.book_name), std::string(NAME_SIZE - 1, 'x'));
  Line("setoption name Style");  // no value: unchanged
  EXPECT_STREQ(Options.style_name, "solid");
}

TEST_F(OptionsTest, ANameTooLongForAnyOptionMatchesNothing) {
  std::string name(5000, 'Q');
  Line("setoption name " + name + " value 1");
  Line("setoption name Queen" + std::string(100, ' ') + "value 900");
  EXPECT_EQ(PieceValue[QUEEN], 900);
}

// Normal mode offers the Strength and Style combos instead of the tuning
// spins; the lists are printed exactly as stored.
TEST_F(OptionsTest, NormalModeAnnouncement) {
  Options.user_mode = USER_NORMAL;
  std::strcpy(Options.strength_list, " var GM var club");
  std::strcpy(Options.style_list, "");
  testing::internal::CaptureStdout();
  AnnounceOptions();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("option name Strength type combo var GM var club default GM\n"
                        "option name Style type combo default Tarvik\n") +
                kEveryModeOptions);
}

}  // namespace
