// Position learning: root scores of finished iterations, remembered by
// position and offered to later searches two plies below the root.
#pragma once

#include <cstdint>

struct Position;

enum { LEARN_CAPACITY = 48000, LEARN_UNUSABLE = -32767 };

struct LearnEntry {
  uint64_t key;  // position key >> 2
  int depth;     // depth units
  int score;     // side to move's view; LEARN_UNUSABLE marks an entry not to use
};

struct LearnTableRecord {
  LearnEntry entries[LEARN_CAPACITY];
  int count;
};
extern LearnTableRecord LearnTable;

// Empties the table and reads "lrn.dat" (or the given file); a missing file
// leaves it empty. Lines beyond the table's capacity are not taken.
void LoadLearnFile(const char* path = "lrn.dat");

// Looks the position up for a node with depth units left. Returns true and
// the learned score when the first entry of the key with enough depth is
// usable; a score beyond the mate scores (only a corrupt file has one) is
// given as the mate score of its sign.
bool LearnProbe(const Position& pos, int depth, int* score);

// Records a finished iteration's root score: a deeper or equal result
// replaces the entry of the position; new positions are appended while there
// is room.
void LearnRecord(const Position& pos, int depth, int score);
