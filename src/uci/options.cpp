#include "uci/options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/weights.h"
#include "io/text.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "uci/personality.h"

namespace {

enum { OPTION_SPIN, OPTION_CHECK, OPTION_COMBO, OPTION_BUTTON };
enum { IN_POWER = 1, IN_NORMAL = 2, IN_BOTH = 3 };

// Words and values are cut to this size; no option name or meaningful value
// comes near it.
enum { TEXT_SIZE = 4096, NAME_LIMIT = 64 };

// Spin values are stored without a check against the announced range, but
// within this bound: the evaluation and the search add and multiply piece
// values, percentages and margins in 32-bit integers, and a value near the
// int limit would overflow there. Every meaningful setting lies far inside.
const int SPIN_VALUE_LIMIT = 30000;

int BoundedSpinValue(const char* value) {
  const int v = ParseNumber(value);
  return v < -SPIN_VALUE_LIMIT ? -SPIN_VALUE_LIMIT : (v > SPIN_VALUE_LIMIT ? SPIN_VALUE_LIMIT : v);
}

void SetElo(const char* value);
void SetHashSize(const char* value);
void SetThreads(const char* value);
void SetMultiPv(const char* value);
void SetMoveOverhead(const char* value);
void ClearHash(const char* value);
void SetStrengthLevel(const char* value);
void SetStyle(const char* value);
void SetBook(const char* value);

struct EngineOption {
  const char* name;
  int type;
  int modes;     // IN_ bits: the user modes that announce it
  int* setting;  // spin: the value stored and announced; check: the flag the scan switches
  int min, max;  // spin range as announced; values are stored without a check against it
  void (*apply)(const char* value);  // options that act instead of storing a number
  const char* list;                  // combo: the value list, " var X" items
  const char* fixed_default;         // combo default, or a spin default that is not a setting
};

// In announcement order. The parser knows every option but the check boxes.
const EngineOption OPTION_TABLE[] = {
    {"Queen", OPTION_SPIN, IN_POWER, &PieceValue[QUEEN], 0, 1200, nullptr, nullptr, nullptr},
    {"Rook", OPTION_SPIN, IN_POWER, &PieceValue[ROOK], 0, 1200, nullptr, nullptr, nullptr},
    {"Bishop", OPTION_SPIN, IN_POWER, &PieceValue[BISHOP], 0, 1200, nullptr, nullptr, nullptr},
    {"Knight", OPTION_SPIN, IN_POWER, &PieceValue[KNIGHT], 0, 1200, nullptr, nullptr, nullptr},
    {"OwnMobility", OPTION_SPIN, IN_POWER, &Weights.own_mobility, 0, 300, nullptr, nullptr,
     nullptr},
    {"OppMobility", OPTION_SPIN, IN_POWER, &Weights.opp_mobility, 0, 300, nullptr, nullptr,
     nullptr},
    {"OwnAttack", OPTION_SPIN, IN_POWER, &Weights.own_attack, 0, 300, nullptr, nullptr, nullptr},
    {"OppAttack", OPTION_SPIN, IN_POWER, &Weights.opp_attack, 0, 300, nullptr, nullptr, nullptr},
    {"LMRbase", OPTION_SPIN, IN_POWER, &SearchParams.lmr_base, 1, 100, nullptr, nullptr, nullptr},
    {"LMRstep", OPTION_SPIN, IN_POWER, &SearchParams.lmr_step, 0, 100, nullptr, nullptr, nullptr},
    {"FutilityDepth", OPTION_SPIN, IN_POWER, &SearchParams.futility_depth, 0, 8, nullptr, nullptr,
     nullptr},
    {"FutilityBase", OPTION_SPIN, IN_POWER, &SearchParams.futility_base, 0, 1000, nullptr, nullptr,
     nullptr},
    {"FutilityStep", OPTION_SPIN, IN_POWER, &SearchParams.futility_step, 0, 100, nullptr, nullptr,
     nullptr},
    {"UCI_Elo", OPTION_SPIN, IN_POWER, &Options.uci_elo, 600, 2600, SetElo, nullptr, nullptr},
    {"UCI_LimitStrength", OPTION_CHECK, IN_POWER, &Options.limit_strength, 0, 0, nullptr, nullptr,
     nullptr},
    {"Strength", OPTION_COMBO, IN_NORMAL, nullptr, 0, 0, SetStrengthLevel, Options.strength_list,
     DEFAULT_LEVEL_NAME},
    {"Style", OPTION_COMBO, IN_NORMAL, nullptr, 0, 0, SetStyle, Options.style_list,
     DEFAULT_STYLE_NAME},
    {"Book", OPTION_COMBO, IN_BOTH, nullptr, 0, 0, SetBook, Options.book_list, "tournament"},
    {"Verbose", OPTION_CHECK, IN_BOTH, &Options.verbose, 0, 0, nullptr, nullptr, nullptr},
    {"Analyse", OPTION_CHECK, IN_BOTH, &Options.analyse, 0, 0, nullptr, nullptr, nullptr},
    {"VerifyBook", OPTION_CHECK, IN_BOTH, &Options.verify_book, 0, 0, nullptr, nullptr, nullptr},
    {"PositionLearning", OPTION_CHECK, IN_BOTH, &Options.position_learning, 0, 0, nullptr, nullptr,
     nullptr},
    {"Hash", OPTION_SPIN, IN_BOTH, nullptr, 1, TRANS_MAX_MB, SetHashSize, nullptr, "16"},
    {"Clear Hash", OPTION_BUTTON, IN_BOTH, nullptr, 0, 0, ClearHash, nullptr, nullptr},
    {"Threads", OPTION_SPIN, IN_BOTH, nullptr, 1, MAX_SEARCH_THREADS, SetThreads, nullptr, "1"},
    {"MultiPV", OPTION_SPIN, IN_BOTH, nullptr, 1, MAX_MULTIPV, SetMultiPv, nullptr, "1"},
    {"Move Overhead", OPTION_SPIN, IN_BOTH, nullptr, 0, MAX_MOVE_OVERHEAD, SetMoveOverhead, nullptr,
     "0"},
    {"UCI_Chess960", OPTION_CHECK, IN_BOTH, &Options.chess960, 0, 0, nullptr, nullptr, nullptr},
    // Interfaces send "go ponder" only to engines that offer Ponder; the
    // search ponders whenever it is told to, so the value changes nothing.
    {"Ponder", OPTION_CHECK, IN_BOTH, &Options.ponder, 0, 0, nullptr, nullptr, nullptr},
};

// Option names are compared without regard to case, as interfaces may send
// them in any case; blanks inside a name must match as blanks.
bool SameName(const char* a, const char* b) {
  return strcasecmp(a, b) == 0;
}

// Whether the text contains head, word and tail one after the other, with
// only the word compared without regard to case.
bool ContainsWord(const char* text, const char* head, const char* word, const char* tail) {
  const size_t h = std::strlen(head), w = std::strlen(word), t = std::strlen(tail);
  for (const char* at = std::strstr(text, head); at != nullptr; at = std::strstr(at + 1, head))
    if (strncasecmp(at + h, word, w) == 0 && std::strncmp(at + h + w, tail, t) == 0) return true;
  return false;
}

// Copies as much of the value as the name field holds.
void CopyName(char* field, const char* value) {
  std::strncpy(field, value, NAME_SIZE - 1);
  field[NAME_SIZE - 1] = 0;
}

// In the normal user mode a strength target also switches the limitation on.
void SetElo(const char* value) {
  Options.uci_elo = ParseNumber(value);
  if (Options.user_mode == USER_NORMAL) Options.limit_strength = 1;
}

// Starts or ends helper threads now, between searches, so that a go pays
// nothing for them.
void SetThreads(const char* value) {
  SetSearchThreads(ParseNumber(value));
}

// A value outside the announced range is held to it.
int Clamped(const char* value, int min, int max) {
  const int v = ParseNumber(value);
  return v < min ? min : v > max ? max : v;
}

void SetMultiPv(const char* value) {
  Options.multipv = Clamped(value, 1, MAX_MULTIPV);
}

void SetMoveOverhead(const char* value) {
  Options.move_overhead = Clamped(value, 0, MAX_MOVE_OVERHEAD);
}

// The table is resized (and its memory committed) here, before the
// interface's "isready" is answered, and the size it got is said: held to
// the option's range, rounded down to a power of two, or smaller still when
// the memory was not there.
void SetHashSize(const char* value) {
  const int asked = ParseNumber(value);
  const int wanted = asked < 1 ? 1 : asked > TRANS_MAX_MB ? TRANS_MAX_MB : asked;
  const int used = TransResize(wanted);
  char why[64] = "";
  if (used < TransRoundedMegabytes(wanted))
    std::snprintf(why, sizeof why, "no more memory could be had");
  else if (asked < 1)
    std::snprintf(why, sizeof why, "the least is 1 MB");
  else if (asked > TRANS_MAX_MB)
    std::snprintf(why, sizeof why, "the most is %d MB", TRANS_MAX_MB);
  else if (used != asked)
    std::snprintf(why, sizeof why, "the table takes a power of two");
  if (why[0] == 0)
    std::printf("info string Hash %d MB\n", used);
  else
    std::printf("info string Hash %d MB (%d MB asked: %s)\n", used, asked, why);
}

void ClearHash(const char*) {
  TransClear();
}

// The level's personality file is read before the name is recorded, so a
// personality that sets Strength itself still leaves this value as the name.
void SetStrengthLevel(const char* value) {
  ReadPersonalityFile(value);
  CopyName(Options.level_name, value);
}

void SetStyle(const char* value) {
  ReadPersonalityFile(value);
  CopyName(Options.style_name, value);
}

// Records the name, then replaces the guide book by "books/" + value + ".txt"
// when that file can be opened.
void SetBook(const char* value) {
  SetBookOption(value);
}

// Appends a word to a blank-separated text; false when it does not fit.
bool AppendWord(char* text, int size, const char* word) {
  int len = (int)std::strlen(text), n = (int)std::strlen(word);
  int blank = len > 0 ? 1 : 0;
  if (len + blank + n >= size) return false;
  if (blank) text[len++] = ' ';
  std::memcpy(text + len, word, n + 1);
  return true;
}

}  // namespace

void AnnounceOptions() {
  const int mode = Options.user_mode == USER_NORMAL ? IN_NORMAL : IN_POWER;
  for (const EngineOption& o : OPTION_TABLE) {
    if (!(o.modes & mode)) continue;
    switch (o.type) {
      case OPTION_SPIN:
        if (o.setting != nullptr)
          std::printf("option name %s type spin default %d min %d max %d\n", o.name, *o.setting,
                      o.min, o.max);
        else
          std::printf("option name %s type spin default %s min %d max %d\n", o.name,
                      o.fixed_default, o.min, o.max);
        break;
      case OPTION_CHECK:
        std::printf("option name %s type check default false\n", o.name);
        break;
      case OPTION_COMBO:
        std::printf("option name %s type combo", o.name);
        std::printf("%s", o.list);
        std::printf(" default %s\n", o.fixed_default);
        break;
      default:
        std::printf("option name %s type button\n", o.name);
        break;
    }
  }
}

namespace {

// One setoption line; report: say what is refused (an unknown name) or out
// of range, for lines from the interface or the prompt.
void SetOptionLine(const char* text, bool report) {
  // Not static: a personality file read by Strength or Style runs this
  // parser again before the outer value has been used.
  char word[TEXT_SIZE];
  char value[TEXT_SIZE];
  char name[NAME_LIMIT] = "";
  bool name_fits = true, has_value = false;

  text = NextWord(text, word, TEXT_SIZE);  // "name" in a well-formed line
  for (;;) {
    text = NextWord(text, word, TEXT_SIZE);
    if (word[0] == 0) break;
    if (std::strcmp(word, "value") == 0) {
      has_value = true;
      break;
    }
    name_fits = name_fits && AppendWord(name, NAME_LIMIT, word);
  }
  value[0] = 0;
  if (has_value) {
    for (;;) {
      text = NextWord(text, word, TEXT_SIZE);
      if (word[0] == 0) break;
      AppendWord(value, TEXT_SIZE, word);
    }
  }
  if (name_fits) {
    for (const EngineOption& o : OPTION_TABLE) {
      if (!SameName(name, o.name)) continue;
      // The check options are switched by ScanCheckOptions.
      if (o.type == OPTION_CHECK) return;
      // Only a button acts without a value; any other option named without
      // one keeps its setting.
      if (o.type != OPTION_BUTTON && value[0] == 0) return;
      if (o.apply != nullptr)
        o.apply(value);
      else
        *o.setting = BoundedSpinValue(value);
      // A value out of range is said, with what was made of it: a stored
      // setting keeps it, the others hold it to the range (Hash says its
      // own line).
      const int v = ParseNumber(value);
      if (report && o.type == OPTION_SPIN && o.apply != SetHashSize && (v < o.min || v > o.max)) {
        if (o.setting != nullptr)
          std::printf("info string %s %s is outside %d to %d (stored as %d)\n", o.name, value,
                      o.min, o.max, *o.setting);
        else
          std::printf("info string %s %s is outside %d to %d (held to the range)\n", o.name, value,
                      o.min, o.max);
      }
      return;
    }
  }
  // Interfaces may send the protocol's own UCI_ options (UCI_AnalyseMode,
  // UCI_Opponent, ...) to any engine: those that are not offered are
  // passed over in silence.
  if (strncasecmp(name, "UCI_", 4) == 0) return;
  if (report && name[0] == 0)
    std::printf("info string setoption names no option: nothing changed\n");
  else if (report)
    std::printf("info string unknown option %s: nothing changed\n",
                name_fits ? name : "(too long)");
}

}  // namespace

void ParseSetOption(const char* text) {
  SetOptionLine(text, true);
}

void ParseFileSetOption(const char* text) {
  SetOptionLine(text, false);
}

void ScanCheckOptions(const char* line) {
  for (const EngineOption& o : OPTION_TABLE) {
    if (o.type != OPTION_CHECK) continue;
    if (ContainsWord(line, "setoption name ", o.name, " value"))
      *o.setting = ContainsWord(line, "value ", "true", "") ? 1 : 0;
  }
}
