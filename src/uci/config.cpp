#include "uci/config.h"

#include <cstdio>
#include <cstring>

#include "io/text.h"
#include "settings/settings.h"

namespace {

void CopyList(char* list, const char* text) {
  std::strncpy(list, text, LIST_SIZE - 1);
  list[LIST_SIZE - 1] = 0;
}

}  // namespace

void ReadConfigFile(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return;
  Options.config_read = 1;
  Options.user_mode = USER_NORMAL;
  Options.strength_list[0] = Options.style_list[0] = Options.book_list[0] = 0;
  // Lines of up to 511 characters; a longer line arrives in pieces.
  char line[LIST_SIZE];
  while (std::fgets(line, sizeof(line), file)) {
    // The line end goes, with a carriage return before it (files written
    // with two-character line ends).
    size_t n = std::strcspn(line, "\n");
    line[n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[n - 1] = 0;
    if (line[0] == ';') continue;
    if (std::strstr(line, "user normal")) {
      Options.user_mode = USER_NORMAL;
      continue;
    }
    if (std::strstr(line, "user power")) {
      Options.user_mode = USER_POWER;
      continue;
    }
    char word[LIST_SIZE];
    const char* rest = NextWord(line, word, sizeof(word));
    if (std::strcmp(word, "bookstyle") == 0)
      CopyList(Options.book_list, rest);
    else if (std::strcmp(word, "playstrength") == 0)
      CopyList(Options.strength_list, rest);
    else if (std::strcmp(word, "playstyle") == 0)
      CopyList(Options.style_list, rest);
  }
  std::fclose(file);
}
