// Line input from standard input. What the input channel delivers is kept
// in a buffer of this module; the readiness test looks at that buffer before
// it asks the channel, so a line that has arrived is always seen as pending,
// whether or not its bytes have been taken from the channel yet.
//
// Every line is cleaned the same way for the command loop and for the poll
// during a search: the line end is dropped together with any carriage
// returns just before it (CR LF line ends), and a tab counts as a blank.
#pragma once

#include <cstddef>

// The longest command line kept whole: 16 MiB, room for a game of about
// three million plies. A longer line is read to its end and dropped.
const size_t MAX_COMMAND_LINE = 16u << 20;

// Reads one whole line of any length up to MAX_COMMAND_LINE into a buffer
// that grows as needed and is kept for the next line. Returns the line (an
// empty one when it was too long), or nullptr at end of input when nothing
// was read.
char* ReadCommandLine();

// Reads one line of at most size - 1 characters into buffer; a longer line
// arrives in pieces, each cleaned as a line of its own. Returns false at end
// of input when nothing was read. Allocates nothing, so the search's poll can
// use it.
bool ReadInputLine(char* buffer, int size);

// True when a line (or end of input) is waiting.
bool InputPending();

// The input channel of the platform. ReadChannel waits until input arrives
// and stores up to size bytes; it returns how many, or 0 at end of input.
// ChannelReady tests without waiting whether ReadChannel would return at
// once. WaitForChannel waits until ChannelReady would be true, or at most
// the given milliseconds.
int ReadChannel(char* buffer, int size);
bool ChannelReady();
void WaitForChannel(int milliseconds);
