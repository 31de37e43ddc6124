// Start-up and the command loop.
#pragma once

struct Position;

// The one position of the game, set by "position" and "step".
extern Position GamePosition;

// Builds the tables, sets the defaults and the start position, in start-up
// order. Prints nothing.
void InitEngine();

// Carries out one input line. Returns false when the line asks to quit.
bool HandleCommandLine(char* line);

// Reads and carries out lines until "quit" or end of input; returns the exit
// status.
int RunCommandLoop();
