// The engine options as the interface sees them: the list announced after
// "uci", the "setoption" parser and the scan that switches the check options.
#pragma once

// The option lines of the current user mode, with the current values of the
// spin options as their defaults. Printed between the id lines and "uciok".
void AnnounceOptions();

// Carries out a "setoption" line from the interface or the prompt; text is
// what follows the word "setoption". Names match without regard to case. A
// spin value is stored whatever the announced range, bounded only to
// -30000..30000 so that no later sum or product can overflow (the options
// that act on their value hold it to their range); a value outside the
// range gets an info string line saying so, and so does a name that is no
// option (nothing changes then). The check options are not set here but by
// ScanCheckOptions.
void ParseSetOption(const char* text);

// The same for a line of a personality file, which prints nothing.
void ParseFileSetOption(const char* text);

// Runs on every input line before its command is looked at: a line that
// contains "setoption name <check option> value" anywhere switches that
// option on when it also contains "value true", else off. The option name
// and "true" match without regard to case.
void ScanCheckOptions(const char* line);
