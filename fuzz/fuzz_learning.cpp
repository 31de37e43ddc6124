// The learning file reader on arbitrary file contents.
#include "book/learning.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  LoadLearnFile(FuzzWriteFile(data, size, "lrn.dat").c_str());
  return 0;
}
