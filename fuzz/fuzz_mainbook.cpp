// The main book reader on an arbitrary "bigbook.wtf", then the book probes of
// "go" and of the book doctor along a short book line from the start
// position, with and without book verification. The verification search is
// kept to two plies so that one input stays short.
#include "fuzz_util.h"

namespace {

int ShortVerificationSearch(Position& pos, int plies) {
  return VerificationSearch(pos, plies < 2 ? plies : 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  BookVerificationSearch = ShortVerificationSearch;
  FuzzWriteFile(data, size, "bigbook.wtf");
  LoadMainBook();
  FuzzWalkBook(6, false);
  FuzzWalkBook(6, true);
  Options.verify_book = 1;
  FuzzWalkBook(6, false);
  FuzzWalkBook(6, true);
  std::fflush(stdout);
  return 0;
}
