// Search rules that show on small positions, run silently in-process.
#include "search/search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "board/position.h"
#include "io/clock.h"
#include "search/report.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

namespace {

class SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    SearchReporting = 0;
    SearchReadsInput = 0;
    Fresh();
  }

  // Cleared tables and the state a search starts from; the node routines do
  // not poll while root_depth is one ply.
  void Fresh() {
    TransClear();
    ClearOrderingTables(MainSearcher().ordering);
    ResetTimeControl();
    AbortSearch = 0;
    MainSearcher().nodes = 0;
    MainSearcher().root_depth = DEPTH_UNIT;
  }

  void SetPosition(const char* fen) { ASSERT_TRUE(SetupFromFen(pos_, fen)) << fen; }
  void Play(const char* moves) {
    char word[8];
    const char* p = moves;
    while (*p) {
      int n = 0;
      while (*p == ' ') p++;
      while (*p && *p != ' ' && n < 7) word[n++] = *p++;
      word[n] = 0;
      if (n > 0) {
        ASSERT_TRUE(PlayGameMove(pos_, word)) << word;
      }
    }
  }

  void IterateTo(int depth) {
    ResetTimeControl();
    TimeControl.depth = depth;
    ComputeTimeBudget(pos_.side_to_move);
    Iterate(pos_);
  }

  bool IsLegal(Move move) {
    Move legal[MAX_MOVES];
    int n = GenerateLegalMoves(pos_, legal);
    for (int i = 0; i < n; i++)
      if (legal[i] == move) return true;
    return false;
  }

  Position pos_;
};

TEST_F(SearchTest, FindsMateInOne) {
  SetPosition("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  IterateTo(3);
  EXPECT_EQ(MainSearcher().root_line[0], TextToMove(pos_, "a1a8"));
  EXPECT_EQ(MainSearcher().root_score, SCORE_MATE - 1);
}

// The line of a mate in two ends in mate.
TEST_F(SearchTest, FindsMateInTwo) {
  SetPosition("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  IterateTo(5);
  EXPECT_EQ(MainSearcher().root_score, SCORE_MATE - 3);
  Position p = pos_;
  int n = 0;
  for (; MainSearcher().root_line[n] != 0; n++) {
    UndoInfo undo;
    MakeMove(p, MainSearcher().root_line[n], undo);
  }
  EXPECT_EQ(n, 3);
  Move legal[MAX_MOVES];
  EXPECT_EQ(GenerateLegalMoves(p, legal), 0);
  EXPECT_TRUE(SideInCheck(p));
}

TEST_F(SearchTest, RepetitionIsADrawBelowTheRootOnly) {
  // White is a queen up, and the last four plies repeated the position.
  SetPosition("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
  Play("a1a2 e8d8 a2a1 d8e8");
  ASSERT_TRUE(IsRepetition(pos_));
  Move pv[PV_SIZE] = {0};
  EXPECT_EQ(Search(pos_, 1, -SCORE_INFINITE, SCORE_INFINITE, 8, 1, 0, 0, pv), 0);
  Fresh();
  pv[0] = 0;
  EXPECT_GT(SearchPv(pos_, 0, -SCORE_INFINITE, SCORE_INFINITE, 8, 0, pv), 500);
  EXPECT_TRUE(IsLegal(pv[0]));
}

// A hundred reversible plies make a draw below the root, in full-width and
// quiescence nodes alike, unless the side to move is checkmated.
TEST_F(SearchTest, FiftyMoveRuleBelowTheRootOnly) {
  const struct {
    const char* fen;
    int plies;
    bool quiescence;
    int expected;  // 1: clearly winning for the side to move
  } cases[] = {
      // One ply deep: the replies still stand at 99 plies.
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 98, false, 1},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 99, false, 0},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 100, false, 0},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 101, false, 0},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 99, true, 1},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 100, true, 0},
      // Checkmate ends the game before the rule can.
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 100, false, 1 - SCORE_MATE},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 100, true, 1 - SCORE_MATE},
      // In check with a way out: drawn.
      {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", 100, false, 0},
  };
  for (const auto& c : cases) {
    Fresh();
    SetPosition(c.fen);
    pos_.reversible_plies = c.plies;
    Move pv[PV_SIZE] = {0};
    const int score = c.quiescence
                          ? Quiesce(pos_, 1, -SCORE_INFINITE, SCORE_INFINITE, pv)
                          : Search(pos_, 1, -SCORE_INFINITE, SCORE_INFINITE, 4, 1, 0, 0, pv);
    if (c.expected == 1)
      EXPECT_GT(score, 500) << c.fen << " " << c.plies;
    else
      EXPECT_EQ(score, c.expected) << c.fen << " " << c.plies << (c.quiescence ? " q" : "");
  }
  // At the root the counter does not stop the search: a legal move comes
  // back (here the queen's moves all score 0, the draw below the root).
  Fresh();
  SetPosition("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
  pos_.reversible_plies = 101;
  IterateTo(3);
  EXPECT_TRUE(IsLegal(MainSearcher().root_line[0]));
}

// With less than a ply left, a node in check is still searched as a full
// node: a mate is seen where quiescence would stand pat.
TEST_F(SearchTest, CheckExtendsANodeOutOfQuiescence) {
  SetPosition("R6k/6pp/8/8/8/8/8/6K1 b - - 0 1");
  Move pv[PV_SIZE] = {0};
  EXPECT_EQ(Search(pos_, 1, -SCORE_INFINITE, SCORE_INFINITE, 0, 0, 0, 0, pv), 1 - SCORE_MATE);
  EXPECT_GT(Quiesce(pos_, 1, -SCORE_INFINITE, SCORE_INFINITE, pv), -1000);
}

// A null-move cut-off leaves a lower bound without a move in the table; a
// node cut off by a real move stores that move.
TEST_F(SearchTest, NullMoveNeitherInCheckNorWithALoneMinorPiece) {
  struct Case {
    const char* fen;
    bool null_move;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/r7/QQ2K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/4r3/QQ2K3 w - - 0 1", false},           // in check
      {"4k3/pppp4/8/8/8/8/PPPPPPPP/1N2K3 w - - 0 1", false},  // 325 of material
  };
  for (const Case& c : cases) {
    Fresh();
    SetPosition(c.fen);
    Move pv[PV_SIZE] = {0};
    const int beta = -20000;
    int score = Search(pos_, 1, beta - 1, beta, 16, 0, 0, 0, pv);
    EXPECT_GE(score, beta) << c.fen;
    EXPECT_LE(score, 29999) << c.fen;
    Move move = -1;
    int stored = 0;
    ASSERT_TRUE(TransProbe(pos_.key, beta - 1, beta, 4, 1, &move, &stored)) << c.fen;
    EXPECT_EQ(move == 0, c.null_move) << c.fen;
  }
}

TEST_F(SearchTest, MaterialDraws) {
  struct Case {
    const char* fen;
    bool draw;
  };
  const Case cases[] = {
      {"8/8/3k4/3n4/8/3B4/3K4/8 w - - 0 1", true},   // minor against minor, kings inside
      {"3k4/8/8/3n4/8/3B4/3K4/8 w - - 0 1", false},  // a king on the edge
      {"k7/8/8/8/8/8/8/KN6 w - - 0 1", true},        // a lone knight
      {"8/8/3k4/8/8/8/3K4/R7 w - - 0 1", false},     // a rook
      {"8/8/3k4/8/8/2BB4/3K4/8 w - - 0 1", false},   // two bishops
      {"8/8/8/4k3/4P3/4K3/8/8 w - - 0 1", true},     // king in front, king behind
      {"8/8/8/4k3/4P3/4K3/8/8 b - - 0 1", false},    // black must move away
      {"8/8/3k4/8/4P3/4K3/8/8 b - - 0 1", true},     // black king reaches the front
      {"8/8/3k4/8/4P3/4K3/8/8 w - - 0 1", false},
      {"8/8/3k4/3p4/3K4/8/8/8 b - - 0 1", true},  // the same for a black pawn
      {"8/8/3k4/3p4/8/4K3/8/8 w - - 0 1", true},
      {"8/8/3k4/3p4/8/4K3/8/8 b - - 0 1", false},
      {"8/8/8/4k3/4P3/4K3/8/N7 w - - 0 1", false},  // a piece besides the pawn
      {"8/8/8/4k3/4P3/4K3/7P/8 w - - 0 1", false},  // two pawns
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    EXPECT_EQ(IsMaterialDraw(pos_), c.draw) << c.fen;
  }
}

TEST_F(SearchTest, DepthBelowOnePlyStillGivesAMove) {
  SetPosition(START_FEN);
  IterateTo(0);
  EXPECT_TRUE(IsLegal(MainSearcher().root_line[0]));
  IterateTo(-5);
  EXPECT_TRUE(IsLegal(MainSearcher().root_line[0]));
}

TEST_F(SearchTest, NoLegalMoveLeavesTheLineEmpty) {
  SetPosition("R6k/6pp/8/8/8/8/8/6K1 b - - 0 1");
  IterateTo(5);
  EXPECT_EQ(MainSearcher().root_line[0], 0);
  SetPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  IterateTo(5);
  EXPECT_EQ(MainSearcher().root_line[0], 0);
}

// In normal user mode the move is preceded by the level and style names.
TEST_F(SearchTest, ClosingLinesInNormalMode) {
  SetPosition("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
  Options.user_mode = USER_NORMAL;
  std::strcpy(Options.level_name, "GM");
  std::strcpy(Options.style_name, "solid");
  SearchReporting = 1;
  testing::internal::CaptureStdout();
  IterateTo(2);
  std::string out = testing::internal::GetCapturedStdout();
  SetDefaultSettings();
  const std::string tail = "info string Searched by Tarvik, level GM, style solid\nbestmove a1a8\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

// A book verification search may be the first search of all, and a slow one
// reports its progress: the move it names is one of the verified position.
TEST_F(SearchTest, VerificationProgressNamesAMoveOfItsPosition) {
  SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Searcher& me = MainSearcher();
  me.root = nullptr;
  me.current_move = me.announced_move = 0;
  me.last_progress = 0;
  TimeControl.start_time = ClockMs() - 10 * PROGRESS_INTERVAL_MS;
  SearchReporting = 1;
  testing::internal::CaptureStdout();
  VerificationSearch(pos_, 6);
  const std::string out = testing::internal::GetCapturedStdout();
  SearchReporting = 0;
  const size_t at = out.find(" currmove ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string word = out.substr(at + 10, out.find(' ', at + 10) - at - 10);
  EXPECT_TRUE(IsLegal(TextToMove(pos_, word.c_str()))) << out;
}

// The search leaves the position exactly as it found it.
TEST_F(SearchTest, PositionIsRestored) {
  SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Position before = pos_;
  IterateTo(5);
  // Everything but the key stack above its current length.
  const size_t fixed_part = offsetof(Position, history_keys);
  EXPECT_EQ(std::memcmp(&before, &pos_, fixed_part), 0);
  for (int i = 0; i < pos_.history_len; i++)
    EXPECT_EQ(before.history_keys[i], pos_.history_keys[i]);
  EXPECT_TRUE(IsLegal(MainSearcher().root_line[0]));
}

}  // namespace
