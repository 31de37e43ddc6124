// The configuration file reader on arbitrary file contents.
#include "fuzz_util.h"
#include "settings/settings.h"
#include "uci/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  SetDefaultSettings();
  ReadConfigFile(FuzzWriteFile(data, size, "tarvik.ini").c_str());
  return 0;
}
