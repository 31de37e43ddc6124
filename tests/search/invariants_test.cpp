// The invariants that builds with assertions check where a fault would
// otherwise hide: each check must fire on the fault it guards against.
#include <gtest/gtest.h>

#include <functional>

#include "board/position.h"
#include "search/line.h"
#include "search/report.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// Each fault sits in a lambda, so building the table runs none of them; a fault runs only inside
// the death test's child process, and its abort leaves this process alive.
TEST(Invariants, EachCheckFiresOnItsFault) {
#ifdef NDEBUG
  // With NDEBUG, assert expands to nothing, so no fault below could die as expected; the skip
  // returns from the test here.
  GTEST_SKIP() << "assertions are off in this build";
#endif
  // This style re-executes the test binary for each death test instead of continuing in a bare
  // fork, so threads already running cannot upset the child.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  const struct {
    const char* name;
    std::function<void()> fault;
  } cases[] = {
      {"a table score outside the mate band",
       [] { TransStore(12345, 0, SCORE_INFINITE, BOUND_EXACT, 4, 0); }},
      {"an incremental field that drifted from the board",
       [] {
         Position pos;
         SetupFromFen(pos, START_FEN);
         // The board itself stays unchanged and e2e4 is legal, so only the material count is
         // wrong.
         pos.material[WHITE] += 1;
         UndoInfo undo;
         MakeMove(pos, TextToMove(pos, "e2e4"), undo);
       }},
      {"a full-width node with an empty window",
       [] {
         Position pos;
         SetupFromFen(pos, START_FEN);
         Move line[PV_SIZE];
         // Alpha and beta are both 10, so no score lies between them.
         SearchPv(pos, 0, 10, 10, DEPTH_UNIT, 0, line);
       }},
      {"a quiescence node with an empty window",
       [] {
         Position pos;
         SetupFromFen(pos, START_FEN);
         Move line[PV_SIZE];
         // Here alpha, 10, is even above beta, 5.
         Quiesce(pos, 1, 10, 5, line);
       }},
      {"an illegal bestmove",
       [] {
         Position pos;
         SetupFromFen(pos, START_FEN);
         // A pawn cannot go three squares; the 0 ends the line.
         const Move line[2] = {TextToMove(pos, "e2e5"), 0};
         ReportBestMove(pos, line);
       }},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.fault(), "Assertion") << c.name;
}

}  // namespace
