// Book verification: the floor score, the verdict of every candidate and its
// report line, driven by a fake search that returns chosen scores.
#include <map>
#include <string>
#include <vector>

#include "book/book_fixture.h"
#include "settings/settings.h"

namespace {

// Replaces the engine's search with FakeSearch, which looks up prepared scores and logs its calls,
// so that each verdict can be worked out by hand. A Scenario holds the candidates, the expected
// report and the moves that should be searched. LoadScenario writes it to the main book and fills
// FakeScores. ProbeBook then runs with Options.verify_book set and reaches the fake through
// BookVerificationSearch. The hook is a plain function, so scores and calls are kept in globals.
struct SearchCall {
  uint64_t key;
  int plies;
  int analyse;
};

std::map<uint64_t, int> FakeScores;  // by BookKey of the searched position
std::vector<SearchCall> FakeCalls;

int FakeSearch(Position& pos, int plies) {
  // Notes Options.analyse during the call, since it is back at 0 once the probe returns.
  FakeCalls.push_back({BookKey(pos), plies, Options.analyse});
  auto found = FakeScores.find(BookKey(pos));
  // Positions without a prepared score count as 0.
  return found == FakeScores.end() ? 0 : found->second;
}

struct Candidate {
  const char* move;
  int frequency;
  int score_after;  // the fake search's score of the position after the move
};

struct Scenario {
  const char* name;
  int floor;
  std::vector<Candidate> candidates;
  std::string report;
  std::vector<const char*> searched;  // moves whose positions get searched
};

// The score after a move is the opponent's view, so val is its negative and delta is val minus
// floor: for e2e4 in the first scenario 15 - 20 = -5. In the listed cases -60 is a drop and -80 a
// bad drop. Infrequent moves are not searched and have val 0. The move with 6000 is not searched
// either and shows its frequency as val.
const Scenario kScenarios[] = {
    {"verdicts",
     20,
     {{"e2e4", 4000, -15},
      {"d2d4", 3000, 80},
      {"c2c4", 2000, 60},
      {"g1f3", 1000, 40},
      {"b1c3", 500, -100},
      {"h2h3", 10, 0}},
     "info string e2e4 freq 4000 floor   20 val   15 delta   -5 \n"
     "info string d2d4 freq 3000 floor   20 val  -80 delta -100 bad drop \n"
     "info string c2c4 freq 2000 floor   20 val  -60 delta  -80 bad drop \n"
     "info string g1f3 freq 1000 floor   20 val  -40 delta  -60 drop \n"
     "info string b1c3 freq  500 floor   20 val  100 delta   80 \n"
     "info string h2h3 freq   10 floor   20 val    0 delta  -20  infrequent \n",
     {"e2e4", "d2d4", "c2c4", "g1f3", "b1c3"}},
    {"frequent moves are not searched",
     60,
     {{"e2e4", 6000, 0}, {"d2d4", 300, -70}, {"c2c4", 10, 0}},
     "info string e2e4 freq 6000 floor   60 val 6000 delta 5940 \n"
     "info string d2d4 freq  300 floor   60 val   70 delta   10 \n"
     "info string c2c4 freq   10 floor   60 val    0 delta  -60  infrequent drop \n",
     {"d2d4"}},
    {"threshold 20",
     -30,
     {{"e2e4", 300, 30}, {"d2d4", 50, -200}, {"c2c4", 10, 0}, {"g1f3", -5, 0}},
     "info string e2e4 freq  300 floor  -30 val  -30 delta    0 \n"
     "info string d2d4 freq   50 floor  -30 val  200 delta  230 \n"
     "info string c2c4 freq   10 floor  -30 val    0 delta   30  infrequent \n"
     "info string g1f3? \n",
     {"e2e4", "d2d4"}},
};

class VerifyTest : public BookTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that the settings made below are not undone by it.
    BookTest::SetUp();
    FakeScores.clear();
    FakeCalls.clear();
    BookVerificationSearch = FakeSearch;
    Options.verify_book = 1;
  }

  void LoadScenario(const Scenario& s) {
    Position start = PositionAfter("");
    std::string text;
    // Scenarios share moves, so scores left from the one before could hide a missing entry.
    FakeScores.clear();
    FakeScores[BookKey(start)] = s.floor;
    for (const Candidate& c : s.candidates) {
      // All lines have the key of the start position, so the file is in key order without sorting.
      text += BookLine(BookKey(start), MoveOf(start, c.move), c.frequency);
      FakeScores[KeyAfter(c.move)] = c.score_after;
    }
    WriteTextFile("bigbook.wtf", text);
    LoadMainBook();
  }
};

TEST_F(VerifyTest, EveryCandidateGetsItsVerdictLine) {
  for (const Scenario& s : kScenarios) {
    LoadScenario(s);
    FakeCalls.clear();
    Position pos = PositionAfter("");
    std::string out = CaptureStdout([&] { ProbeBook(pos); });
    EXPECT_EQ(out, s.report) << s.name;
    // One call more than the searched moves: the floor search of the position itself.
    ASSERT_EQ(FakeCalls.size(), s.searched.size() + 1) << s.name;
    EXPECT_EQ(FakeCalls[0].key, BookKey(pos));
    EXPECT_EQ(FakeCalls[0].plies, 9);
    for (size_t i = 0; i < s.searched.size(); i++) {
      EXPECT_EQ(FakeCalls[i + 1].key, KeyAfter(s.searched[i])) << s.name;
      // One ply less than the floor search, because the candidate move has already been played.
      EXPECT_EQ(FakeCalls[i + 1].plies, 8);
    }
    for (const SearchCall& call : FakeCalls) EXPECT_EQ(call.analyse, 1);
    EXPECT_EQ(Options.analyse, 0);
    EXPECT_EQ(BookKey(pos), KeyAfter("")) << "the moves are taken back";
  }
}

TEST_F(VerifyTest, WeightsAfterVerificationDecideTheDraw) {
  LoadScenario(kScenarios[0]);  // e2e4 keeps weight 45, b1c3 weight 130
  Position pos = PositionAfter("");
  struct Case {
    std::vector<int> numbers;
    const char* chosen;
  };
  // Dropped and infrequent moves take no number, so the two go to e2e4 and b1c3: 44 % 45 + 1 = 45
  // against 1, then 1 against 100 % 130 + 1 = 101, then 45 against 45, where the earlier move
  // stays.
  const Case cases[] = {{{44, 0}, "e2e4"}, {{0, 100}, "b1c3"}, {{44, 44}, "e2e4"}};
  for (const Case& c : cases) {
    ScriptRandom(c.numbers);
    Move move = 0;
    CaptureStdout([&] { move = ProbeBook(pos); });
    EXPECT_EQ(move, MoveOf(pos, c.chosen));
  }
}

TEST_F(VerifyTest, QuietProbeSearchesAlikeButPrintsOnlyRareMoves) {
  LoadScenario(kScenarios[0]);
  Position pos = PositionAfter("");
  bool attention = false;
  ScriptRandom({0, 100});
  Move move = 0;
  EXPECT_EQ(CaptureStdout([&] { move = QuietProbeBook(pos, &attention); }), "h2h3 infrequent ");
  EXPECT_TRUE(attention);
  EXPECT_EQ(move, MoveOf(pos, "b1c3"));
  // The floor and five candidates were searched, as in the loud probe, though the drops are not
  // printed.
  EXPECT_EQ(FakeCalls.size(), 6u);
}

TEST_F(VerifyTest, PlaceholderSearchIsTheStaticEvaluation) {
  BookVerificationSearch = PlaceholderVerificationSearch;
  LoadScenario(kScenarios[1]);
  Position pos = PositionAfter("");
  std::string out = CaptureStdout([&] { ProbeBook(pos); });
  // The evaluation's values are not fixed here, so the check ends before the floor number. In this
  // scenario d2d4 is the one candidate that gets searched.
  EXPECT_NE(out.find("info string d2d4 freq  300 floor "), std::string::npos) << out;
  EXPECT_EQ(Options.analyse, 0);
}

}  // namespace
