// The game runner's own chess logic: move checking, game-end adjudication,
// notation, opening lines and the Elo estimate. The runner is one source file,
// compiled here without its main.
#define GAMERUNNER_NO_MAIN
#include "../../tools/gamerunner.cpp"

#include <gtest/gtest.h>

namespace {

using namespace gamerunner;

GameState Play(const std::string& fen, const std::vector<std::string>& moves) {
  GameState game;
  EXPECT_TRUE(SetupGame(game, fen)) << fen;
  for (const std::string& text : moves) {
    Move move = 0;
    EXPECT_EQ(FindMove(game.pos, text, move), MOVE_LEGAL) << text;
    if (move) ApplyMove(game, move);
  }
  return game;
}

struct EndCase {
  const char* what;
  const char* fen;
  std::vector<std::string> moves;
  int max_plies;
  int expected;
};

TEST(GameRunnerAdjudication, EndsGamesByTheRules) {
  const std::vector<std::string> knights = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<std::string> knights_twice = knights;
  knights_twice.insert(knights_twice.end(), knights.begin(), knights.end());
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

  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 4 30";
  ASSERT_TRUE(ParseOpening(std::string(fen) + " moves e1g1 e8c8", opening, error));
  EXPECT_EQ(opening.fen, fen);
  EXPECT_EQ(opening.moves.size(), 2u);
  GameState game = Play(opening.fen, opening.moves);
  EXPECT_EQ(game.start_fen, fen);
  EXPECT_EQ(FenOf(game), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 6 31");

  EXPECT_FALSE(ParseOpening("e2e4 e7e4", opening, error));
  EXPECT_FALSE(ParseOpening("e2e4 e7e5 e1e2x", opening, error));
  EXPECT_FALSE(ParseOpening("f2f3 e7e5 g2g4 d8h4", opening, error));  // already mated
  EXPECT_FALSE(ParseOpening("8/8/8/8/8/8/8/8 w - - 0 1", opening, error));
  EXPECT_FALSE(ParseOpening("8/8/4k3/8/8/4K3/8/R7 w - - x 1", opening, error));
}

TEST(GameRunnerElo, EstimatesFromWinsDrawsAndLosses) {
  double elo = 1, margin = 0;
  ASSERT_TRUE(EstimateElo(5, 10, 5, elo, margin));
  EXPECT_NEAR(elo, 0.0, 1e-9);
  EXPECT_GT(margin, 0.0);
  ASSERT_TRUE(EstimateElo(30, 0, 10, elo, margin));
  EXPECT_NEAR(elo, 190.85, 0.01);  // a 75% score
  double wide = margin;
  EXPECT_FALSE(std::isinf(wide));
  ASSERT_TRUE(EstimateElo(300, 0, 100, elo, margin));
  EXPECT_LT(margin, wide / 2);  // ten times the games, about a third of the margin
  ASSERT_TRUE(EstimateElo(1, 0, 1, elo, margin));
  EXPECT_TRUE(std::isinf(margin));  // the interval spans 0% to 100%
  EXPECT_FALSE(EstimateElo(4, 0, 0, elo, margin));
  EXPECT_FALSE(EstimateElo(0, 0, 0, elo, margin));
}

}  // namespace
