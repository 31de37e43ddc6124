// Line input from standard input. Reads byte by byte from descriptor 0 so that
// nothing is read ahead of the line asked for: a readiness test on the
// descriptor always sees the next pending line.
#pragma once

// Reads one line of at most size - 1 characters into buffer, without its
// newline; a longer line arrives in pieces. Returns false at end of input
// when nothing was read.
bool ReadInputLine(char* buffer, int size);

// True when a line (or end of input) is waiting on standard input.
bool InputPending();
