#include "search/learning.h"

#include <cstdio>

#include "board/position.h"
#include "board/types.h"
#include "io/text.h"

LearnTableRecord LearnTable;

namespace {

// The key token: every character but a comma counts as a digit, as the
// file's writer expects; the value wraps around in 64 bits.
uint64_t ReadKeyToken(const char* token) {
  uint64_t k = 0;
  for (const char* p = token; *p; p++)
    if (*p != ',') k = k * 10 + (uint64_t)(int64_t)(*p - '0');
  return k;
}

}  // namespace

void LoadLearnFile(const char* path) {
  LearnTable.count = 0;
  FILE* file = std::fopen(path, "r");
  if (!file) return;
  char line[RECORD_LINE_SIZE];
  while (LearnTable.count < LEARN_CAPACITY && std::fgets(line, sizeof(line), file)) {
    const RecordLine record = ReadRecordLine(line, ReadKeyToken);
    LearnTable.entries[LearnTable.count++] = LearnEntry{record.key, record.first, record.second};
  }
  std::fclose(file);
}

bool LearnProbe(const Position& pos, int depth, int* score) {
  const uint64_t k = pos.key >> 2;
  for (int i = 0; i < LearnTable.count; i++) {
    const LearnEntry& e = LearnTable.entries[i];
    if (e.key != k || e.depth < depth) continue;
    if (e.score == LEARN_UNUSABLE) return false;
    // The file may hold any number; the search negates and adds the score,
    // so it is kept within the mate scores that a real root score never
    // leaves (and -2147483648 could not even be negated).
    *score = e.score < -SCORE_MATE ? -SCORE_MATE : (e.score > SCORE_MATE ? SCORE_MATE : e.score);
    return true;
  }
  return false;
}

void LearnRecord(const Position& pos, int depth, int score) {
  const uint64_t k = pos.key >> 2;
  for (int i = 0; i < LearnTable.count; i++) {
    LearnEntry& e = LearnTable.entries[i];
    if (e.key != k) continue;
    if (depth >= e.depth) {
      e.depth = depth;
      e.score = score;
    }
    return;
  }
  if (LearnTable.count < LEARN_CAPACITY) LearnTable.entries[LearnTable.count++] = {k, depth, score};
}
