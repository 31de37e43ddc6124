// Chess960 through the program's standard input, as match managers and GUIs
// drive it: the UCI_Chess960 option, the castling field's forms, castling
// moves read and written in both modes, illegal castling refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/transcript.h"

namespace {

const std::string kOn = "setoption name UCI_Chess960 value true\n";
// A position of a Chess960 game, rooks on f and h, every right left.
const std::string kGame = "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9";
// Nothing between the white king and either rook.
const std::string kOpen = "position fen 1r2k3/1p6/8/8/8/8/8/RK4R1 w GAb - 0 1";

std::string Line(const std::string& out, const std::string& prefix) {
  for (const std::string& line : Lines(out))
    if (StartsWith(line, prefix)) return line;
  return "";
}

TEST(Chess960Protocol, TheFenFormsAndTheirRights) {
  // Rights by file; d and print say them that way.
  const std::string d = RunEngine(kOn + "position fen " + kGame + "\nd\nprint\n");
  EXPECT_EQ(Line(d, "Fen: "), "Fen: " + kGame.substr(0, kGame.size() - 4));
  EXPECT_EQ(Line(d, "Castling rights: "), "Castling rights: HFhf");
  int said = 0;  // by d's board, d's facts and print
  for (const std::string& line : Lines(d)) said += line == "Castling rights: HFhf";
  EXPECT_EQ(said, 3) << d;
  // KQkq means the outermost rooks: the same position.
  const std::string xfen = RunEngine(
      kOn + "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9\nd\n");
  EXPECT_EQ(Line(xfen, "Key: "), Line(d, "Key: "));
  EXPECT_EQ(Line(xfen, "Castling rights: "), "Castling rights: HFhf");
  // Without the option a rook's file is no castling letter: the FEN is
  // refused, as before, and print says no rights.
  const std::string off = RunEngine("position fen " + kGame + "\nprint\n");
  EXPECT_EQ(Lines(off)[0], "info string refused FEN " + kGame + ": the position stays as it was");
  EXPECT_EQ(Line(off, "Castling rights: "), "");
}

// Castling written as the engine writes it: e1g1 in standard chess, e1h1
// (the king takes its rook) with the option on; read in either form there.
struct CastlingCase {
  const char* name;
  bool chess960;
  std::string position;
  const char* go;              // "go ... searchmoves" naming the castling move
  const char* played;          // "moves ..." that castle, then d
  const char* king_rook_rank;  // the first rank after it, in d's board
};

TEST(Chess960Protocol, CastlingMovesReadAndWrittenInBothModes) {
  const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
  const std::vector<CastlingCase> cases = {
      {"standard", false, italian, "go depth 3 searchmoves e1g1", " e1g1", "R N B Q . R K .  1"},
      {"960 start", true, italian, "go depth 3 searchmoves e1h1", " e1h1", "R N B Q . R K .  1"},
      {"960 start, two squares", true, italian, "go depth 3 searchmoves e1g1", " e1g1",
       "R N B Q . R K .  1"},
      {"960 long", true, kOpen, "go depth 3 searchmoves b1a1", " moves b1a1", ". . K R . . R .  1"},
      {"960 short", true, kOpen, "go depth 3 searchmoves b1g1", " moves b1g1",
       "R . . . . R K .  1"},
  };
  for (const CastlingCase& c : cases) {
    const std::string on = c.chess960 ? kOn : "";
    const std::string out = RunSearch(on + c.position + "\n" + c.go + "\n");
    std::string castle = c.go;
    castle = castle.substr(castle.rfind(' ') + 1);
    // A castling move named in the searchmoves form the engine itself
    // writes comes back as bestmove; the two-square form is read, and
    // answered in the engine's own.
    const std::string expected = c.chess960 && castle == "e1g1" ? "e1h1" : castle;
    EXPECT_TRUE(StartsWith(Line(out, "bestmove "), "bestmove " + expected + " ")) << c.name << "\n"
                                                                                  << out;
    const std::string pv = Line(out, "info depth 3 ");
    EXPECT_NE(pv.find(" pv " + expected), std::string::npos) << c.name << "\n" << pv;
    const std::string d = RunEngine(on + c.position + c.played + "\nprint\n");
    EXPECT_NE(d.find(c.king_rook_rank), std::string::npos) << c.name << "\n" << d;
    EXPECT_EQ(d.find("info string"), std::string::npos) << c.name << "\n" << d;
  }
}

TEST(Chess960Protocol, IllegalCastlingIsRefused) {
  struct Refusal {
    const char* fen;
    const char* move;
  };
  const std::vector<Refusal> refusals = {
      {"4k3/8/8/8/8/8/8/4KR1R w H - 0 1", "e1h1"},   // the f1 rook in the way
      {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1"},  // the king would pass e1, attacked
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1h1"},    // no right
      {"7k/8/8/8/8/8/8/qRK5 w B - 0 1", "c1b1"},     // the queen would reach c1
  };
  for (const Refusal& r : refusals) {
    const std::string out =
        RunEngine(kOn + "position fen " + r.fen + " moves " + r.move + "\nprint\n");
    EXPECT_EQ(Lines(out)[0], std::string("info string illegal move ") + r.move +
                                 ": the position stays after the moves before it")
        << r.fen;
  }
  // In standard chess the king taking its rook is no castling.
  const std::string standard =
      RunEngine("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1h1\n");
  EXPECT_EQ(Lines(standard)[0],
            "info string illegal move e1h1: the position stays after the moves before it");
}

// The books' castling, learned from standard games, is written the way the
// game's mode writes it: their positions are the same in both.
TEST(Chess960Protocol, BookCastlingIsWrittenTheGamesWay) {
  const std::string dir = MakeTempDir();
  std::ofstream(dir + "/guidebook.txt") << "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n";
  const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n";
  const std::string go = "go wtime 60000 btime 60000\n";
  EXPECT_EQ(Line(RunEngine(italian + go, nullptr, {}, dir), "bestmove "), "bestmove e1g1");
  EXPECT_EQ(Line(RunEngine(kOn + italian + go, nullptr, {}, dir), "bestmove "), "bestmove e1h1");
  std::filesystem::remove_all(dir);
}

// A whole search from a Chess960 start: every move of its lines reads back
// as a legal move (the engine writes what it reads).
TEST(Chess960Protocol, EveryMoveWrittenReadsBack) {
  const std::string start = "position fen rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1";
  const std::string out = RunSearch(kOn + start + "\ngo depth 7\n");
  const std::string pv = Line(out, "info depth 7 ");
  ASSERT_NE(pv.find(" pv "), std::string::npos) << out;
  const std::string moves = pv.substr(pv.find(" pv ") + 4);
  const std::string replay = RunEngine(kOn + start + " moves " + moves + "\nprint\n");
  EXPECT_EQ(replay.find("info string"), std::string::npos) << moves << "\n" << replay;
}

}  // namespace
