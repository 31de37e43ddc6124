// The commands a person types at the prompt (help, d, eval, perft, go perft,
// bench) and the answers to input the engine refuses, as transcripts. A
// GUI's valid lines get none of these answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/transcript.h"
#include "support/uci_answer.h"

namespace {

const std::string kData = TARVIK_SOURCE_DATA_DIR;

// help names the mode and why: power mode outside a data folder, normal mode
// in one; then a line for each command.
TEST(Prompt, HelpNamesTheModeAndTheCommands) {
  const std::string power = RunEngine("help\n");
  EXPECT_EQ(power.rfind("Tarvik is in power mode: there is no tarvik.ini in ", 0), 0u) << power;
  EXPECT_NE(power.find("--data-dir"), std::string::npos);
  const std::string normal = RunEngine("help\n", nullptr, {}, kData);
  EXPECT_EQ(normal.rfind("Tarvik is in normal mode: ", 0), 0u) << normal;
  for (const char* command :
       {"uci", "isready", "setoption", "ucinewgame", "position", "go", "go perft", "stop", "step",
        "d ", "print", "eval", "bench", "help", "quit"})
    EXPECT_NE(power.find(std::string("\n  ") + command), std::string::npos) << command;
}

// d: the board as print shows it, then the position's facts.
TEST(Prompt, DShowsTheBoardItsFenAndKey) {
  const std::string setup = "position startpos moves e2e4 c7c5 g1f3 d7d6 f1b5\n";
  const std::string print = RunEngine(setup + "print\n");
  const std::string d = RunEngine(setup + "d\n");
  ASSERT_EQ(d.rfind(print, 0), 0u) << d;
  std::smatch hash;
  ASSERT_TRUE(std::regex_search(print, hash, std::regex("Incremental  hash: (\\d+) ")));
  char key[32];
  std::snprintf(key, sizeof key, "%016llx", std::stoull(hash[1]));
  EXPECT_EQ(d.substr(print.size()),
            "Fen: rnbqkbnr/pp2pppp/3p4/1Bp5/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -\n"
            "Side to move: black\n"
            "Castling rights: KQkq\n"
            "En passant: -\n"
            "Reversible plies: 1\n"
            "Key: " +
                std::string(key) + "\n");
  // An en-passant square and partial rights.
  const std::string ep = RunEngine("position fen r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6 0 3\nd\n");
  EXPECT_NE(ep.find("Fen: r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6\nSide to move: white\n"
                    "Castling rights: Kq\nEn passant: d6\nReversible plies: 0\n"),
            std::string::npos)
      << ep;
}

// perft N and go perft N count the game position's tree and print what the
// command-line perft prints for it.
TEST(Prompt, PerftCountsTheGamePosition) {
  const char kFen[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  int status = -1;
  const std::string tool =
      RunProgram(TARVIK_BINARY, "", &status, {"perft", "2", kFen}, "", nullptr);
  ASSERT_EQ(status, 0);
  ASSERT_NE(tool.find("\nNodes searched: 2039\n"), std::string::npos) << tool;
  const std::string position = std::string("position fen ") + kFen + "\n";
  EXPECT_EQ(RunEngine(position + "perft 2\n"), tool);
  EXPECT_EQ(RunEngine(position + "go perft 2\n"), tool);
  // After moves, the position they reach.
  const std::string after = RunEngine("position startpos moves e2e4\ngo perft 1\n");
  EXPECT_NE(after.find("\nNodes searched: 20\n"), std::string::npos) << after;
  EXPECT_NE(after.find("e7e5: 1\n"), std::string::npos) << after;
  EXPECT_EQ(RunEngine("perft\nperft 0\ngo perft x\n"),
            "info string perft needs a depth from 1 to 20\n"
            "info string perft needs a depth from 1 to 20\n"
            "info string perft needs a depth from 1 to 20\n");
}

// bench at the prompt searches with the start-up settings, so it prints
// the command line's node total whatever the session has set, and leaves
// the session's options, values, thread count and position as they were: a
// go afterwards prints as usual, with the session's MultiPV.
TEST(Prompt, BenchLeavesTheSessionAsItWas) {
  int status = -1;
  const std::string tool = RunProgram(TARVIK_BINARY, "", &status, {"bench", "3"}, "", nullptr);
  const std::regex nodes("Nodes searched: (\\d+)\n");
  std::smatch expected;
  ASSERT_TRUE(std::regex_search(tool, expected, nodes)) << tool;

  EngineProcess e;
  ASSERT_TRUE(StartEngine(e));
  SendLine(e, "setoption name Threads value 2");
  SendLine(e, "setoption name Hash value 8");
  SendLine(e, "setoption name MultiPV value 2");
  SendLine(e, "setoption name Queen value 1000");
  SendLine(e, "setoption name LMRbase value 3");
  SendLine(e, "position startpos moves d2d4");
  SendLine(e, "bench 3");
  std::string line;
  std::vector<std::string> bench;
  while (bench.size() < 4 && ReadLine(e, line, 120000)) bench.push_back(line);
  ASSERT_EQ(bench.size(), 4u);
  EXPECT_EQ(bench[0], "info string Hash 8 MB");
  EXPECT_EQ(StartsWith(bench[1], "Total time (ms): "), true) << bench[1];
  EXPECT_EQ(bench[2], "Nodes searched: " + expected[1].str());
  EXPECT_EQ(StartsWith(bench[3], "Nodes/second: "), true) << bench[3];
  SendLine(e, "uci");
  std::vector<std::string> uci;
  while (ReadLine(e, line, 10000)) {
    uci.push_back(line);
    if (line == "uciok") break;
  }
  EXPECT_EQ(uci.size(),
            Lines(std::string(kIdLines) + kPowerModeOptions + kEveryModeOptions).size() + 1);
  // The power-mode spins announce their current values.
  const std::string announced = [&] {
    std::string all;
    for (const std::string& l : uci) all += l + "\n";
    return all;
  }();
  EXPECT_NE(announced.find("option name Queen type spin default 1000 "), std::string::npos);
  EXPECT_NE(announced.find("option name LMRbase type spin default 3 "), std::string::npos);
  SendLine(e, "go depth 4");
  std::vector<std::string> search;
  ASSERT_TRUE(ReadSearch(e, search, 60000));
  ASSERT_GE(search.size(), 2u);
  int numbered = 0;
  for (size_t i = 0; i + 1 < search.size(); i++) {
    EXPECT_EQ(StartsWith(search[i], "info depth "), true) << search[i];
    numbered += search[i].find(" multipv 2 ") != std::string::npos;
  }
  EXPECT_EQ(numbered, 4) << "MultiPV 2 after bench: a second line at every depth";
  // The search was from the game position after d2d4: Black's move.
  EXPECT_TRUE(std::regex_match(search.back(), std::regex("bestmove [a-h][78][a-h][56].*")))
      << search.back();
  EXPECT_EQ(StopEngine(e), 0);
  EXPECT_EQ(RunEngine("bench 0\nbench x\n"),
            "info string bench needs a depth from 1 to 64\n"
            "info string bench needs a depth from 1 to 64\n");
}

// What the engine refuses it says, in one line, and keeps the rest.
TEST(Prompt, RefusedOptionsAreAnswered) {
  EXPECT_EQ(RunEngine("setoption name Hashh value 8\nsetoption name\nsetoption name queen value "
                      "5000\nsetoption name Threads value 0\nsetoption name MultiPV value 65\n"
                      "setoption name Move Overhead value 5001\n"),
            "info string unknown option Hashh: nothing changed\n"
            "info string setoption names no option: nothing changed\n"
            "info string Queen 5000 is outside 0 to 1200 (stored as 5000)\n"
            "info string Threads 0 is outside 1 to 256 (held to the range)\n"
            "info string MultiPV 65 is outside 1 to 64 (held to the range)\n"
            "info string Move Overhead 5001 is outside 0 to 5000 (held to the range)\n");
  // Known options in range, check boxes, the button and the protocol's own
  // UCI_ options (offered or not) say nothing.
  EXPECT_EQ(RunEngine("setoption name Queen value 1200\nsetoption name Verbose value true\n"
                      "setoption name ponder value false\nsetoption name Clear Hash\n"
                      "setoption name UCI_LimitStrength value false\n"
                      "setoption name UCI_AnalyseMode value true\n"
                      "setoption name UCI_Opponent value none none computer Stockfish\n"),
            "");
}

// Lines read from a personality file are never answered, even when they
// name no option or a value out of range.
TEST(Prompt, PersonalityFilesAreNotAnswered) {
  const std::string dir = MakeTempDir();
  std::ofstream(dir + "/tarvik.ini") << "user normal\nplaystyle var quiet\n";
  mkdir((dir + "/personalities").c_str(), 0755);
  std::ofstream(dir + "/personalities/quiet.txt")
      << "setoption name Nonsense value 1\nsetoption name OwnMobility value 900\n";
  EXPECT_EQ(RunEngine("setoption name Style value quiet\nsetoption name Sty value quiet\n", nullptr,
                      {}, dir),
            "info string unknown option Sty: nothing changed\n");
}

// A GUI's session of valid lines, with stop and ponderhit while idle, gets
// only the protocol's answers: no info string line of any kind.
TEST(Prompt, AGuiSessionGetsNoExtraLines) {
  const std::string out = RunEngine(
      "uci\nsetoption name Threads value 1\nsetoption name MultiPV value 1\n"
      "setoption name Ponder value true\nsetoption name Move Overhead value 30\nisready\n"
      "ucinewgame\nposition startpos moves e2e4 e7e5 g1f3\nstop\nponderhit\ngo depth 3\n"
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves "
      "e1g1\ngo depth 2\nisready\n");
  int bestmoves = 0;
  for (const std::string& line : Lines(out)) {
    EXPECT_TRUE(StartsWith(line, "id ") || StartsWith(line, "option name ") || line == "uciok" ||
                line == "readyok" || StartsWith(line, "info depth ") ||
                StartsWith(line, "bestmove "))
        << line;
    bestmoves += StartsWith(line, "bestmove ");
  }
  EXPECT_EQ(bestmoves, 2);
}

}  // namespace
