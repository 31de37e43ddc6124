// The main book reader on an arbitrary "bigbook.wtf", then the book probes of
// "go" and of the book doctor along a short book line from the start
// position, with and without book verification. The verification search is
// kept to two plies so that one input stays short.
#include "fuzz_util.h"

namespace {

int ShortVerificationSearch(Position& pos, int plies) {
  return VerificationSearch(pos, plies < 2 ? plies : 2);
}

// Follows the book's choices for a few plies, playing them as the book
// doctor does.
void WalkBook(bool quiet) {
  Position pos;
  SetupFromFen(pos, START_FEN);
  for (int ply = 0; ply < 6; ply++) {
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
  BookVerificationSearch = ShortVerificationSearch;
  FuzzWriteFile(data, size, "bigbook.wtf");
  LoadMainBook();
  WalkBook(false);
  WalkBook(true);
  Options.verify_book = 1;
  WalkBook(false);
  WalkBook(true);
  std::fflush(stdout);
  return 0;
}
