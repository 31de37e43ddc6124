// The guide book reader on an arbitrary file, read both by path and through
// the Book option, then the guide step of the book probe along a short book
// line from the start position.
#include "fuzz_util.h"
#include "uci/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  LoadGuideBook(FuzzWriteFile(data, size, "guide.txt").c_str());
  FuzzWalkBook(8, false);
  FuzzWriteFile(data, size, "books/fuzz.txt");
  ParseSetOption("name Book value fuzz");
  FuzzWalkBook(8, true);
  std::fflush(stdout);
  return 0;
}
