// Exact transcripts of the protocol texts: feed standard input, compare
// standard output.
#include <gtest/gtest.h>

#include "support/engine_process.h"
#include "support/uci_answer.h"

namespace {

TEST(Protocol, PrintsNothingUntilSpokenTo) {
  int status = 0;
  // End of input without "quit" must also end the program with status 0.
  EXPECT_EQ(RunEngine("", &status), "");
  EXPECT_EQ(status, 0);
}

TEST(Protocol, IsreadyAlwaysAnswers) {
  EXPECT_EQ(RunEngine("isready\n"), "readyok\n");
  EXPECT_EQ(RunEngine("   isready\nisready\n"), "readyok\nreadyok\n");
}

TEST(Protocol, UciStartsWithIdLinesAndEndsWithUciok) {
  std::string out = RunEngine("uci\n");
  // sizeof counts the terminating zero, hence the - 1. Only the start is compared, so the option
  // lines that follow don't matter here.
  ASSERT_EQ(out.compare(0, sizeof(kIdLines) - 1, kIdLines), 0) << out;
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out.substr(out.size() - 6), "uciok\n");
}

// Commands are matched exactly; an unknown or miscased word is answered
// with one info string line, while stop and ponderhit with no search, debug,
// register and empty lines stay silent.
TEST(Protocol, UnknownCommandsAreAnsweredAndIdleOnesAreSilent) {
  EXPECT_EQ(RunEngine("UCI\nIsready\nhello world\nstop\nponderhit\n\n   \ndebug on\nregister "
                      "later\nisreadyx\n"),
            "info string unknown command: UCI\ninfo string unknown command: Isready\n"
            "info string unknown command: hello\ninfo string unknown command: isreadyx\n");
}

TEST(Protocol, QuitEndsWithStatusZero) {
  int status = -1;
  // The missing "readyok" shows that lines after "quit" are not carried out.
  EXPECT_EQ(RunEngine("quit\nisready\n", &status), "");
  EXPECT_EQ(status, 0);
}

}  // namespace
