/*
 * Defines the global settings block, fills it with start-up values and turns an empty level or
 * style name into its announced default when read.
 */
#include "settings/settings.h"

#include <cstring>

Settings Options;

const char DEFAULT_LEVEL_NAME[] = "GM";
const char DEFAULT_STYLE_NAME[] = "Tarvik";

const char* CurrentLevelName() {
  return Options.level_name[0] != 0 ? Options.level_name : DEFAULT_LEVEL_NAME;
}

const char* CurrentStyleName() {
  return Options.style_name[0] != 0 ? Options.style_name : DEFAULT_STYLE_NAME;
}

void SetDefaultSettings() {
  // Zeroing leaves the name fields empty, so both lookups above return their defaults afterwards.
  std::memset(&Options, 0, sizeof(Options));
  Options.uci_elo = 2600;
  Options.user_mode = USER_POWER;
  Options.multipv = 1;
  std::strcpy(Options.strength_list, " var GM");
  std::strcpy(Options.style_list, " var tarvik");
  std::strcpy(Options.book_list,
              " var active var broad var classic var hypermodern var gambit var normal var tarvik "
              "var tournament");
}
