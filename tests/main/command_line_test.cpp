// The program's command line and the data folder it works in, run as a GUI
// or a shell would run it: exact standard output, standard error and exit
// status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

Outcome RunWith(const std::string& program, const std::vector<std::string>& args,
                const std::string& cwd, const std::string& input) {
  Outcome run;
  run.out = RunProgram(program, input, &run.status, args, cwd, &run.err);
  return run;
}

Outcome RunTarvik(const std::vector<std::string>& args, const std::string& cwd,
                  const std::string& input = "uci\nisready\n") {
  return RunWith(TARVIK_BINARY, args, cwd, input);
}

// A session that shows the mode (the options offered) and whether the guide
// book was read (the book's report line before the book move).
const char kSession[] = "uci\nposition startpos\ngo depth 1\nquit\n";

// The session's output up to the book move, which is drawn at random (its
// score line names it before the bestmove line does).
std::string BeforeBestmove(const std::string& out) {
  return out.substr(0, out.find("info depth 0 score "));
}

const std::string kData = TARVIK_SOURCE_DATA_DIR;

TEST(CommandLine, VersionIsOneLineFromTheBuild) {
  const Outcome run = RunTarvik({"--version"}, "");
  EXPECT_EQ(run.out, std::string("tarvik ") + TARVIK_VERSION + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(CommandLine, HelpNamesTheDefaultDataFolder) {
  const Outcome run = RunTarvik({"--help"}, "");
  EXPECT_EQ(
      run.out.rfind("Usage: tarvik [--data-dir DIR] [perft DEPTH [FEN] | bench [DEPTH]]\n", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("Without --data-dir the data folder is the working directory.\n"),
            std::string::npos);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// Each refused command line prints one line on standard error, reads no
// input and prints nothing else.
TEST(CommandLine, RefusedWithOneLineAndStatusTwo) {
  const std::string empty_dir = MakeTempDir();
  const std::string file = empty_dir + "/plain.txt";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"uci"}, "tarvik: unknown argument \"uci\" (tarvik --help lists them)\n"},
      {{"-v"}, "tarvik: unknown argument \"-v\" (tarvik --help lists them)\n"},
      {{"--data-dir", kData, "perft5"},
       "tarvik: unknown argument \"perft5\" (tarvik --help lists them)\n"},
      {{"--data-dir"}, "tarvik: --data-dir needs a folder\n"},
      {{"--data-dir", "/nonexistent/tarvik"},
       "tarvik: cannot use the data folder \"/nonexistent/tarvik\": No such file or directory\n"},
      {{"--data-dir=/nonexistent/tarvik", "bench", "1"},
       "tarvik: cannot use the data folder \"/nonexistent/tarvik\": No such file or directory\n"},
      {{"--data-dir="}, "tarvik: cannot use the data folder \"\": No such file or directory\n"},
      {{"--data-dir", file},
       "tarvik: cannot use the data folder \"" + file + "\": Not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const Outcome run = RunTarvik(c.args, empty_dir);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 2);
  }
  fs::remove_all(empty_dir);
}

// --data-dir from an unrelated working directory gives the session of a
// program started in the data folder: normal mode and the guide book.
TEST(CommandLine, DataDirGivesTheSessionOfItsFolder) {
  const std::string elsewhere = MakeTempDir();
  const Outcome in_folder = RunTarvik({}, kData, kSession);
  ASSERT_NE(in_folder.out.find("\noption name Strength type combo var "), std::string::npos)
      << in_folder.out;
  ASSERT_NE(in_folder.out.find("uciok\ninfo string "), std::string::npos) << in_folder.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--data-dir", kData}, {"--data-dir=" + kData}}) {
    const Outcome run = RunTarvik(args, elsewhere, kSession);
    EXPECT_EQ(BeforeBestmove(run.out), BeforeBestmove(in_folder.out));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
  fs::remove_all(elsewhere);
}

TEST(CommandLine, DataDirOfAFolderWithoutConfigurationGivesPowerMode) {
  const std::string empty_dir = MakeTempDir();
  const Outcome plain = RunTarvik({}, empty_dir);
  const Outcome named = RunTarvik({"--data-dir", "."}, empty_dir);
  EXPECT_EQ(named.out, plain.out);
  EXPECT_NE(named.out.find("\noption name UCI_Elo type spin "), std::string::npos) << named.out;
  EXPECT_EQ(named.out.find("option name Strength"), std::string::npos);
  EXPECT_EQ(named.status, 0);
  fs::remove_all(empty_dir);
}

TEST(CommandLine, ToolsTakeTheirArgumentsAfterTheOptions) {
  const Outcome plain = RunTarvik({"perft", "2", "8/8/8/8/8/8/k7/7K", "w", "-", "-"}, "");
  const Outcome after_option =
      RunTarvik({"--data-dir", kData, "perft", "2", "8/8/8/8/8/8/k7/7K", "w", "-", "-"}, "");
  EXPECT_EQ(after_option.out, plain.out);
  EXPECT_NE(plain.out.find("\nNodes searched: 15\n"), std::string::npos) << plain.out;
  EXPECT_EQ(after_option.status, 0);
  const Outcome bad_depth = RunTarvik({"--data-dir", kData, "bench", "0"}, "");
  EXPECT_EQ(bad_depth.err, "bench: depth must be a whole number from 1 to 64\n");
  EXPECT_EQ(bad_depth.status, 2);
}

// The installed program, copied into a tree laid out as `cmake --install`
// lays it out (with the data folder linked to the source tree's), works in
// that data folder from any working directory, as a GUI starts it.
class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(MakeTempDir()).string();
    elsewhere_ = MakeTempDir();
    program_ = root_ + "/" + TARVIK_INSTALL_BINDIR + "/tarvik";
    data_dir_ = root_ + "/" + TARVIK_INSTALL_DATADIR;
    fs::create_directories(fs::path(program_).parent_path());
    fs::copy_file(TARVIK_INSTALLED_BINARY, program_);
    fs::create_directories(fs::path(data_dir_).parent_path());
    fs::create_directory_symlink(kData, data_dir_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    fs::remove_all(elsewhere_);
  }
  std::string root_, elsewhere_, program_, data_dir_;
};

TEST_F(InstalledProgram, WorksInItsDataFolderFromAnyWorkingDirectory) {
  const Outcome in_folder = RunTarvik({}, kData, kSession);
  const Outcome run = RunWith(program_, {}, elsewhere_, kSession);
  EXPECT_EQ(BeforeBestmove(run.out), BeforeBestmove(in_folder.out));
  EXPECT_NE(run.out.find("\noption name Strength type combo var "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);

  const Outcome version = RunWith(program_, {"--version"}, elsewhere_, "");
  EXPECT_EQ(version.out, std::string("tarvik ") + TARVIK_VERSION + "\n");
  const Outcome help = RunWith(program_, {"--help"}, elsewhere_, "");
  EXPECT_NE(help.out.find("Without --data-dir the data folder is " + data_dir_ + ".\n"),
            std::string::npos)
      << help.out;
}

TEST_F(InstalledProgram, DataDirStillChoosesTheFolder) {
  const Outcome plain = RunTarvik({}, elsewhere_);
  const Outcome run = RunWith(program_, {"--data-dir", "."}, elsewhere_, "uci\nisready\n");
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run.out.find("option name Strength"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST_F(InstalledProgram, MissingDataFolderIsRefused) {
  fs::remove(data_dir_);
  const Outcome run = RunWith(program_, {}, elsewhere_, kSession);
  EXPECT_EQ(run.err, "tarvik: cannot use the data folder \"" + data_dir_ +
                         "\": No such file or directory\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
