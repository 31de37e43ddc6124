// The guide book reader on an arbitrary file, read both by path and through
// the Book option, then the guide step of the book probe along a short book
// line from the start position.
#include "fuzz_util.h"
#include "options/options.h"

namespace {

void WalkBook(bool quiet) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (int ply = 0; ply < 8; ply++) {
    bool attention = false;
    const Move move = quiet ? QuietProbeBook(pos, &attention) : ProbeBook(pos);
    if (move == 0) return;
    PlayBookMove(pos, move);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  LoadGuideBook(FuzzWriteFile(data, size, "guide.txt").c_str());
  WalkBook(false);
  FuzzWriteFile(data, size, "books/fuzz.txt");
  ParseSetOption("name Book value fuzz");
  WalkBook(true);
  std::fflush(stdout);
  return 0;
}
