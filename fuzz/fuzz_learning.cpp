// The learning file reader on arbitrary file contents, then a three-ply
// search with PositionLearning on, whose ply-2 nodes take learned scores.
#include "fuzz_util.h"
#include "search/learning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  LoadLearnFile(FuzzWriteFile(data, size, "lrn.dat").c_str());
  Options.position_learning = 1;
  char go[] = "go depth 3";
  HandleCommandLine(go);
  std::fflush(stdout);
  return 0;
}
