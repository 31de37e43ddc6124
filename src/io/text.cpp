/*
 * Cuts blank-separated words and reads saturating decimal numbers; a record line is read by
 * starting each cut where the last one ended.
 */
#include "io/text.h"

#include <climits>

const char* NextWord(const char* text, char* word, int size) {
  while (*text == ' ') text++;
  int n = 0;
  while (*text != 0 && *text != ' ') {
    if (n < size - 1) word[n++] = *text;
    text++;
  }
  if (size > 0) word[n] = 0;
  return text;
}

int ParseNumber(const char* text) {
  while (*text == ' ') text++;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  long long value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // Capping after every digit keeps value from overflowing however long the number is. The cap
    // is INT_MAX + 1 so that -2147483648 still comes through; a positive 2147483648 is lowered to
    // INT_MAX below.
    if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return (int)value;
}

RecordLine ReadRecordLine(const char* line, uint64_t (*read_key)(const char* word)) {
  char word[RECORD_LINE_SIZE];
  RecordLine record;
  line = NextWord(line, word, sizeof(word));
  record.key = read_key(word);
  line = NextWord(line, word, sizeof(word));
  record.first = ParseNumber(word);
  NextWord(line, word, sizeof(word));
  record.second = ParseNumber(word);
  return record;
}
