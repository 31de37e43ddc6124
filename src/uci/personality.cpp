#include "uci/personality.h"

#include <cstdio>
#include <cstring>

#include "io/text.h"
#include "uci/options.h"

namespace {

// "personalities/" + name + ".txt" must fit a 30-byte field.
const int MAX_NAME = 30 - 14 - 4 - 1;
// A personality may name another one; a file that names itself (or a cycle)
// stops here instead of recursing without end.
const int MAX_NESTING = 8;
int Nesting = 0;
// Files read for one Strength or Style option, nested ones included. The
// nesting bound alone still lets a file that names itself several times
// multiply the reads at every level (ten such lines: 10^8 reads).
const int MAX_READS = 64;
int Reads = 0;

bool SafeName(const char* name) {
  size_t n = std::strlen(name);
  return n > 0 && n <= (size_t)MAX_NAME && !std::strchr(name, '/') && !std::strstr(name, "..");
}

}  // namespace

bool ReadPersonalityFile(const char* name) {
  if (Nesting == 0) Reads = 0;
  if (!SafeName(name) || Nesting >= MAX_NESTING || Reads >= MAX_READS) return false;
  char path[64];
  std::snprintf(path, sizeof(path), "personalities/%s.txt", name);
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  Reads++;
  Nesting++;
  // Lines of up to 255 characters; a longer line arrives in pieces.
  char line[256];
  while (std::fgets(line, sizeof(line), file)) {
    size_t n = std::strcspn(line, "\n");
    line[n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[n - 1] = 0;
    char word[256];
    const char* rest = NextWord(line, word, sizeof(word));
    if (std::strcmp(word, "setoption") == 0) ParseFileSetOption(rest);
  }
  std::fclose(file);
  Nesting--;
  return true;
}
