// The one way every text parser of the engine cuts words and reads numbers.
#pragma once

// Skips blanks (character 32 only) and copies the following characters up to
// the next blank or the end of the text into word (at most size - 1 of them;
// the rest of an over-long word is skipped). Returns the position just after
// the word. An empty word means the text is used up.
const char* NextWord(const char* text, char* word, int size);

// Decimal conversion: skips leading blanks, takes a sign, stops at the first
// non-digit; no digits give 0. Values beyond the int range saturate.
int ParseNumber(const char* text);
