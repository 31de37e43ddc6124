// The book-building commands on arbitrary files. The input holds up to five
// files, separated by lines "=====": "feed.txt", "feed_white.txt",
// "feed_black.txt", a main book "bigbook.wtf" loaded first, and "dense.txt"
// for "split". Then "feedbook" and "split" run in the scratch directory and
// the fed book is probed along a short line as the book doctor would.
#include "fuzz_util.h"

namespace {

const char* const FILES[] = {"feed.txt", "feed_white.txt", "feed_black.txt", "bigbook.wtf",
                             "dense.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  const std::vector<std::string> sections = FuzzSplitSections(data, size, "=====", 5);
  for (size_t i = 0; i < 5; i++) {
    if (i < sections.size())
      FuzzWriteFile(sections[i], FILES[i]);
    else
      FuzzRemoveFile(FILES[i]);
  }
  LoadMainBook();
  FeedBookCommand();
  SplitCommand();
  FuzzWalkBook(6, true);
  std::fflush(stdout);
  FuzzRemoveFile("newbook.wtf");
  FuzzRemoveFile("loose.txt");
  return 0;
}
