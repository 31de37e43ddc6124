// The settings block: plain global values written by the option parser, the
// check-option scan and the configuration file, read directly by the parts
// of the engine that use them.
#pragma once

enum { USER_NORMAL = 0, USER_POWER = 1 };
enum { LIST_SIZE = 512, NAME_SIZE = 32 };

struct Settings {
  int uci_elo;                    // strength target, 600..2600
  int limit_strength;             // UCI_LimitStrength
  int verbose;                    // Verbose
  int analyse;                    // Analyse
  int verify_book;                // VerifyBook
  int position_learning;          // PositionLearning
  int ponder;                     // Ponder: announced so that interfaces ponder; read by nothing
  int user_mode;                  // USER_NORMAL or USER_POWER
  int config_read;                // tarvik.ini was found (and read) at start-up
  int multipv;                    // MultiPV: lines shown, 1..64
  int move_overhead;              // Move Overhead: ms kept back from the clock, 0..5000
  int chess960;                   // UCI_Chess960: positions set up and moves written for Chess960
  char strength_list[LIST_SIZE];  // combo values, " var X" repeated
  char style_list[LIST_SIZE];
  char book_list[LIST_SIZE];
  char level_name[NAME_SIZE];  // last Strength value set
  char style_name[NAME_SIZE];  // last Style value set
  char book_name[NAME_SIZE];   // last Book value set
};

extern Settings Options;

// The defaults the Strength and Style options announce.
extern const char DEFAULT_LEVEL_NAME[];
extern const char DEFAULT_STYLE_NAME[];

// The level and style in force: the last Strength or Style value set, or the
// announced default while none has been set.
const char* CurrentLevelName();
const char* CurrentStyleName();

// Every setting to its start-up default (power mode and the built-in lists,
// which the configuration file may then replace).
void SetDefaultSettings();
