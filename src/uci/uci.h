// Start-up and the command loop.
#pragma once

#include "search/tt.h"

struct Position;

// The one position of the game, set by "position" and "step".
extern Position GamePosition;

// Builds the tables, sets the defaults and the start position, in start-up
// order. Prints nothing.
void InitEngine();

// Puts every global the commands, the options and the books change back as
// after start-up without any file: settings, weights, search parameters and
// tables, the clock state, the game position, an empty table of hash_mb
// megabytes (a power of two) and empty books and learning table. For the
// tests and the fuzz targets, which run many cases in one process.
void ResetEngineState(int hash_mb = TRANS_DEFAULT_MB);

// Carries out one input line. Returns false when the line asks to quit.
bool HandleCommandLine(char* line);

// Reads and carries out lines until "quit" or end of input; returns the exit
// status.
int RunCommandLoop();
