// Shared set-up of the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "main/uci.h"

inline void FuzzInitOnce() {
  static bool done = false;
  if (!done) {
    InitEngine();
    done = true;
  }
}

// Writes the input to a scratch file for the readers that open files by name.
inline std::string FuzzWriteFile(const uint8_t* data, size_t size, const char* name) {
  std::string path = std::string("/tmp/tarvik_fuzz_") + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
