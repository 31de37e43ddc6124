// The one way every text parser of the engine cuts words and reads numbers.
#pragma once

#include <cstdint>

// Skips blanks (character 32 only) and copies the following characters up to
// the next blank or the end of the text into word (at most size - 1 of them;
// the rest of an over-long word is skipped). Returns the position just after
// the word. An empty word means the text is used up.
const char* NextWord(const char* text, char* word, int size);

// Decimal conversion: skips leading blanks, takes a sign, stops at the first
// non-digit; no digits give 0. Values beyond the int range saturate.
int ParseNumber(const char* text);

// The longest line of a record file (the main book, the learning file) that
// ReadRecordLine reads, with its NUL.
enum { RECORD_LINE_SIZE = 256 };

// One record line: a key word, then two numbers read with ParseNumber (0
// where the line has no more words). read_key turns the key word into the
// key, by the file's own key format.
struct RecordLine {
  uint64_t key;
  int first, second;
};
RecordLine ReadRecordLine(const char* line, uint64_t (*read_key)(const char* word));
