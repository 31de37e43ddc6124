// "position", "step" and "print" through the program's standard input, and
// the command loop's resistance to hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "board/position.h"
#include "support/case_names.h"
#include "support/engine_process.h"

namespace {

// Opens and closes the report. It holds its own newline, so it is appended as it stands.
const char kRule[] = "--------------------------------------------\n";

// The "print" report expected for a position reached from a FEN and moves.
std::string ExpectedPrint(const char* fen, const std::vector<const char*>& moves) {
  // The position is rebuilt here with the board functions, so no hash or piece-square number has
  // to be written into a test by hand. The checks are EXPECT and not ASSERT because a fatal gtest
  // assertion can only be used in a function that returns void.
  Position pos;
  EXPECT_TRUE(SetupFromFen(pos, fen));
  for (const char* m : moves) EXPECT_TRUE(PlayGameMove(pos, m)) << m;
  std::string out = kRule;
  // Rank 8 is printed first, while the board array starts at rank 1: a8 is index 7 * 8 + 0 = 56
  // and comes out first, h1 is index 7 and comes out last.
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) {
      int code = pos.board[rank * 8 + file];
      // NO_PIECE is tested first, so that it is never used as an index into the letters.
      out += code == NO_PIECE ? '.' : PIECE_LETTERS[code];
      out += ' ';
    }
    // Each square has already left a space behind it, so two spaces stand before the rank number,
    // as in "r n b q k b n r  8".
    out += ' ' + std::to_string(rank + 1) + '\n';
  }
  out += "\na b c d e f g h\n";
  // A 64-bit key has at most 20 digits, so the longest hash line takes 19 + 20 + 7 + 20 + 2 = 68
  // characters and fits with room to spare.
  char line[200];
  std::snprintf(line, sizeof(line), "Incremental  hash: %llu pawn: %llu \n",
                (unsigned long long)pos.key, (unsigned long long)pos.pawns_key);
  out += line;
  // The same two keys are expected again: if the engine's running hash and its recount differ, one
  // of the two lines fails the comparison.
  std::snprintf(line, sizeof(line), "Recalculated hash: %llu pawn: %llu \n",
                (unsigned long long)pos.key, (unsigned long long)pos.pawns_key);
  out += line;
  // White's sum minus Black's, whichever side is to move.
  int mg = pos.pst_mg[WHITE] - pos.pst_mg[BLACK], eg = pos.pst_eg[WHITE] - pos.pst_eg[BLACK];
  std::snprintf(line, sizeof(line), "Incremental  pst  mg %d eg %d\n", mg, eg);
  out += line;
  std::snprintf(line, sizeof(line), "Recalculated pst  mg %d eg %d\n", mg, eg);
  out += line;
  out += kRule;
  return out;
}

// The rows and the zero scores are also spelled out, so a mistake shared by the engine and
// ExpectedPrint would still be noticed.
TEST(PrintCommand, StartPositionTranscript) {
  std::string out = RunEngine("print\n");
  EXPECT_EQ(out, ExpectedPrint(START_FEN, {}));
  EXPECT_NE(out.find("r n b q k b n r  8\n"), std::string::npos);
  EXPECT_NE(out.find("R N B Q K B N R  1\n"), std::string::npos);
  EXPECT_NE(out.find("Incremental  pst  mg 0 eg 0\nRecalculated pst  mg 0 eg 0\n"),
            std::string::npos);
}

struct PositionCase {
  // Every line needs its own newline, because "print" is appended directly behind the text.
  const char* input;               // lines sent before "print"
  const char* fen;                 // expected position: FEN ...
  std::vector<const char*> moves;  // ... and moves
  // Rows for accepted input leave this out. Empty then means that nothing may be printed before
  // the board.
  const char* said = "";           // what the engine answers before the board
};

class PositionCommand : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionCommand, SetsTheExpectedPosition) {
  const PositionCase& c = GetParam();
  // The whole output is compared, so an extra or missing answer line fails the case as surely as a
  // wrong board.
  EXPECT_EQ(RunEngine(std::string(c.input) + "print\n"), c.said + ExpectedPrint(c.fen, c.moves))
      << c.input;
}

// Must describe the same position as the FEN spelled out in the row that uses it.
const char kAfterE4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// Several rules are held by these rows: another word or none after "position" gives the start
// position, move words count only behind "moves", and runs of spaces do not matter. "step" plays
// on from the current position, and without moves changes nothing. In the row with "step e2e4
// e7e5" the second word would be legal for Black, but the list has already ended at the first.
// Castling is written as the king's own move, e1g1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionCommand,
    testing::Values(
        PositionCase{"position startpos\n", START_FEN, {}},
        PositionCase{"position\n", START_FEN, {}},
        PositionCase{"position anything\n", START_FEN, {}},
        PositionCase{"position startpos moves e2e4 e7e5\n", START_FEN, {"e2e4", "e7e5"}},
        PositionCase{"position startpos e2e4\n", START_FEN, {}},
        PositionCase{"position    startpos   moves   e2e4\n", START_FEN, {"e2e4"}},
        PositionCase{"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 "
                     "moves c7c5\n",
                     kAfterE4,
                     {"c7c5"}},
        PositionCase{"position startpos moves e2e4\nstep e7e5\n", START_FEN, {"e2e4", "e7e5"}},
        PositionCase{"position startpos moves e2e4\nstep\n", START_FEN, {"e2e4"}},
        // Words that are no legal move end the list, with a line saying so;
        // the moves before stay.
        PositionCase{"position startpos moves e2e4 e7e5 e1e3 g1f3\n",
                     START_FEN,
                     {"e2e4", "e7e5"},
                     "info string illegal move e1e3: the position stays after the moves before "
                     "it\n"},
        PositionCase{"position startpos moves e2e4 e2\n",
                     START_FEN,
                     {"e2e4"},
                     "info string illegal move e2: the position stays after the moves before it\n"},
        PositionCase{"position startpos moves a3a4\n",
                     START_FEN,
                     {},
                     "info string illegal move a3a4: the position stays after the moves before "
                     "it\n"},
        PositionCase{"position startpos moves e2e4\nstep e2e4 e7e5\n",
                     START_FEN,
                     {"e2e4"},
                     "info string illegal move e2e4: the position stays after the moves before "
                     "it\n"},
        // A FEN that describes no position leaves the game position alone,
        // and says so.
        PositionCase{"position startpos moves d2d4\nposition fen 8/8/8 w - - moves e2e4\n",
                     START_FEN,
                     {"d2d4"},
                     "info string refused FEN 8/8/8 w - -: the position stays as it was\n"},
        PositionCase{"position startpos moves d2d4\nposition fen\n",
                     START_FEN,
                     {"d2d4"},
                     "info string position fen without a FEN: the position stays as it was\n"},
        PositionCase{"position startpos moves d2d4\nposition fen "
                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1\n",
                     START_FEN,
                     {"d2d4"},
                     "info string refused FEN rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - "
                     "0 1: the position stays as it was\n"},
        PositionCase{"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1\n",
                     "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
                     {"e1g1"}}),
    [](const testing::TestParamInfo<PositionCase>& case_info) {
      // Test names must be unique and made of plain identifier characters, so the raw input cannot
      // serve as one.
      return CaseName(case_info.index, case_info.param.input);
    });

TEST(PrintCommand, AfterE2E4BothPairsAgree) {
  std::string out = RunEngine("position startpos moves e2e4\nprint\n");
  EXPECT_NE(out.find(". . . . P . . .  4\n"), std::string::npos);
  EXPECT_NE(out.find("P P P P . P P P  2\n"), std::string::npos);
  EXPECT_EQ(out, ExpectedPrint(START_FEN, {"e2e4"}));
}

// Long lines, junk bytes, malformed FENs and bogus moves never crash the
// program and leave it answering "isready".
TEST(HostileInput, NeverCrashesAndStillAnswers) {
  std::string input;
  // This line and the next three are longer than the 4095 characters taken as one line, so they
  // arrive in pieces: 10000 is 4095 + 4095 + 1810.
  input += std::string(10000, 'x') + "\n";
  input += "position startpos moves " + std::string(5000, 'e') + "\n";
  input += "position fen " + std::string(6000, '8') + "/ w - - moves e2e4\n";
  std::string moves = "position startpos moves";
  for (int i = 0; i < 600; i++) moves += i % 2 ? " g8f6 f6g8" : " g1f3 f3g1";
  input += moves + "\n";
  // These cover a rank of seven files, a digit 9, an unknown letter, no kings, a missing side to
  // move, 63 queens with a single king, castling rights without rooks, and a move to a ninth rank.
  const char* fens[] = {
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",
      "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "position fen rnbqkbnr/ppppzppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "position fen 8/8/8/8/8/8/8/8 w - -",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "position fen QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w - -",
      "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq h3",
      "position fen 4k3/8/8/8/8/8/8/4K3 w - - moves e1e2 e8e7 e2e9 e7e6",
  };
  // Printing after each one makes the engine read its board and hashes at once, whatever the FEN
  // did to them.
  for (const char* f : fens) input += std::string(f) + "\nprint\n";
  // The seed is fixed and no library distribution is used, so each run sends the same bytes.
  std::mt19937 rng(5);
  for (int line = 0; line < 200; line++) {
    std::string junk;
    int n = rng() % 300;
    for (int i = 0; i < n; i++) {
      char c = (char)(rng() % 256);
      // A newline would split the junk into two lines and part the rest from its prefix. Zero
      // bytes are kept.
      if (c != '\n') junk += c;
    }
    const char* prefixes[] = {"", "position fen ", "position startpos moves ", "step ", "print "};
    input += prefixes[line % 5] + junk + "\n";
  }
  input += "isready\n";
  int status = -1;
  std::string out = RunEngine(input, &status);
  EXPECT_EQ(status, 0);
  // Without this check a shorter output would make the unsigned subtraction wrap, and substr would
  // throw.
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(out.substr(out.size() - 8), "readyok\n");
}

TEST(HostileInput, LineOf4095CharactersAndItsPiece) {
  // The 4096th character starts a new line: "isready" there is answered.
  std::string line = std::string(4095, ' ') + "isready\n";
  EXPECT_EQ(RunEngine(line), "readyok\n");
  // A line that ends at end of input without a newline is still carried out.
  EXPECT_EQ(RunEngine("isready"), "readyok\n");
}

struct CliCase {
  std::vector<std::string> args;
  int status;
  // Empty means that standard output must be empty, not that it goes unchecked.
  std::string stdout_tail;
};

TEST(PerftCommandLine, CountsAndRejectsBadArguments) {
  // The FEN's fields are separate arguments here. "3x" shows that the depth must be a number to
  // its last character.
  const CliCase cases[] = {
      {{"perft", "3"}, 0, "\nNodes searched: 8902\n"},
      {{"perft", "2", "4k3/8/8/8/8/8/8/4K2R", "w", "K", "-"}, 0, "\nNodes searched: 66\n"},
      {{"perft"}, 2, ""},
      {{"perft", "x"}, 2, ""},
      {{"perft", "-1"}, 2, ""},
      {{"perft", "3x"}, 2, ""},
      {{"perft", "2", "8/8/8", "w", "-", "-"}, 2, ""},
  };
  for (const CliCase& c : cases) {
    int status = -1;
    std::string out = RunEngine("", &status, c.args);
    EXPECT_EQ(status, c.status) << c.args.size();
    // Only the end is compared, since the lines for the root moves come before the total.
    if (!c.stdout_tail.empty()) {
      ASSERT_GE(out.size(), c.stdout_tail.size());
      EXPECT_EQ(out.substr(out.size() - c.stdout_tail.size()), c.stdout_tail);
    } else {
      EXPECT_EQ(out, "");
    }
  }
  // One line per root move in generation order.
  std::string out = RunEngine("", nullptr, {"perft", "1"});
  // Three lines of 8 characters make 24. A change in the order of move generation fails here even
  // if the counts stay right.
  EXPECT_EQ(out.substr(0, 24), "a2a4: 1\nb2b4: 1\nc2c4: 1\n");
}

}  // namespace
