// Test entry. The engine reads its files (tarvik.ini, books, learned scores)
// from the working directory, so the tests run in a fresh empty folder of
// their own: what lies where the suite is started cannot change what they
// see. The start-up tables are built once, as the program does, and the
// engine's global state is put back after every test, also after one that an
// assertion ended early.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/engine_process.h"
#include "uci/uci.h"

namespace {

class ResetAfterEachTest : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { ResetEngineState(); }
};

// A report file named relative to where the suite was started stays there.
void AnchorOutputFlag(const std::string& start_dir) {
  std::string output = GTEST_FLAG_GET(output);
  const size_t colon = output.find(':');
  if (colon == std::string::npos || colon + 1 >= output.size() || output[colon + 1] == '/') return;
  output.insert(colon + 1, start_dir + "/");
  GTEST_FLAG_SET(output, output);
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks always get their own mapping and return it when freed, so
  // the memory-limit tests of the hash table see the address space they set.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  testing::InitGoogleTest(&argc, argv);

  // Every scratch folder of the run (MakeTempDir) goes inside one root that
  // is removed at the end.
  char start_dir[PATH_MAX];
  if (getcwd(start_dir, sizeof(start_dir)) == nullptr) start_dir[0] = 0;
  AnchorOutputFlag(start_dir);
  const std::string root = MakeTempDir();
  setenv("TMPDIR", root.c_str(), 1);
  const std::string work = MakeTempDir();
  if (chdir(work.c_str()) != 0) {
    std::perror(work.c_str());
    return 1;
  }

  InitEngine();
  testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
  const int status = RUN_ALL_TESTS();

  if (chdir("/") == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  return status;
}
