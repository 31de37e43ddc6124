// Personality files: lists of "setoption" lines that a strength level or a
// playing style applies through the option parser.
#pragma once

// Reads "personalities/" + name + ".txt" and hands every line whose first
// word is "setoption" to the option parser, in file order. A name that would
// leave the folder (a "/" or ".."), an empty one or one too long for the
// file-name field opens nothing; a file that cannot be opened changes
// nothing. Files named by a file are read at most 8 deep and at most 64 in
// all for one outermost call. Returns whether a file was read.
bool ReadPersonalityFile(const char* name);
