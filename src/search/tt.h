// The transposition table: search results keyed by the full position key, in
// buckets of four 16-byte entries, aged by a date that advances once per go.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "board/types.h"

enum { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// What an entry holds besides its key, packed into one 64-bit word.
struct TransData {
  uint16_t date;  // TransDate when written or when it last gave a cut-off
  uint16_t move;  // best or refuting move, 0 for none
  int16_t score;  // mate scores counted from this entry's node
  uint8_t bound;  // BOUND_ bits
  uint8_t depth;  // remaining depth in depth units; quiescence stores 1
};
static_assert(sizeof(TransData) == 8, "the data must fill one word");

// Every searcher thread reads and writes the table without locks. An entry
// is two words, each written and read whole as a relaxed atomic (a plain
// load or store on 64-bit machines; 32-bit machines, where a plain 64-bit
// access can tear into halves, use their 64-bit atomic instructions): the
// data, and the key XOR the data. A reader that meets an entry half written
// by another thread (one word of each store) computes a key that matches
// neither store, so it takes the entry as absent: a torn score, bound or
// depth never passes for the probed key.
using TransWord = std::atomic<uint64_t>;
inline uint64_t LoadWord(const TransWord& w) {
  return w.load(std::memory_order_relaxed);
}
inline void StoreWord(TransWord& w, uint64_t value) {
  w.store(value, std::memory_order_relaxed);
}

struct TransEntry {
  TransWord check;  // key ^ data; both 0 in an empty entry
  TransWord data;   // a TransData
};
static_assert(sizeof(TransEntry) == 16, "a bucket of four entries must fill 64 bytes");

inline uint64_t PackTransData(const TransData& d) {
  uint64_t word;
  std::memcpy(&word, &d, sizeof word);
  return word;
}
inline TransData UnpackTransData(uint64_t word) {
  TransData d;
  std::memcpy(&d, &word, sizeof d);
  return d;
}

// The key and the data of an entry, read once each (0 and empty data for an
// empty entry).
inline uint64_t EntryKey(const TransEntry& e) {
  return LoadWord(e.check) ^ LoadWord(e.data);
}
inline TransData EntryData(const TransEntry& e) {
  return UnpackTransData(LoadWord(e.data));
}

// Entries in a megabyte of table, the size the engine starts with and the
// largest the Hash option offers.
enum { TRANS_ENTRIES_PER_MB = 65536, TRANS_DEFAULT_MB = 16, TRANS_MAX_MB = 4096 };

extern TransEntry* TransTable;
extern uint64_t TransEntries;  // a power of two times 65536
extern uint32_t TransMask;     // TransEntries - 4: bucket start from the low key bits
extern int TransDate;          // 0..255

// The size a table for the given megabytes gets: rounded down to a power of
// two, below 2 giving 1 MB.
int TransRoundedMegabytes(int megabytes);

// Replaces the table by one for the given megabytes (TransRoundedMegabytes),
// all entries empty and the date 0, every page of it committed before this
// returns. When that much memory cannot be had, smaller sizes are tried; when
// none can be had, the old table stays (emptied). Returns the megabytes the
// table holds.
int TransResize(int megabytes);

// Empties every entry and sets the date to 0, keeping the size. Writes the
// whole table, so that every page of it is committed.
void TransClear();

// Looks the key up. Writes the stored move (0 when the key is absent) and
// returns true when the entry decides the node: its depth is at least depth,
// and it is an upper bound at most alpha or a lower bound at least beta,
// after converting a mate score to this ply. A deciding entry gets today's
// date and its score in *score.
bool TransProbe(uint64_t key, int alpha, int beta, int depth, int ply, Move* move, int* score);

// The move stored for the key, 0 when absent.
Move TransMove(uint64_t key);

// Narrows a static evaluation by a stored bound of the key, if there is one.
int TransRefine(uint64_t key, int eval);

// Writes one result: the entry of the same key, else the bucket's oldest and
// then shallowest entry. A store without a move keeps the move the key's
// entry held. While helpers search (more than one searcher), a bound more
// than two plies shallower than the key's entry of the running search is not
// written: that entry is another searcher's deeper result.
void TransStore(uint64_t key, Move move, int score, int bound, int depth, int ply);

// Permille of the first 1000 entries (a fixed sample) that hold a result
// dated by the running search.
int TransHashfull();

// Starts loading the key's bucket into the cache; called as soon as a move
// is made, so that the child's probe finds it there.
inline void TransPrefetch(uint64_t key) {
#if defined(__GNUC__)
  __builtin_prefetch(TransTable + ((uint32_t)key & TransMask));
#else
  (void)key;
#endif
}

// Mate scores (IsMateScore) in the table count from the entry's node, not
// from the root.
inline int ScoreToTable(int score, int ply) {
  if (score <= -SCORE_MATE_BOUND) return score - ply;
  if (score >= SCORE_MATE_BOUND) return score + ply;
  return score;
}
inline int ScoreFromTable(int score, int ply) {
  if (score <= -SCORE_MATE_BOUND) return score + ply;
  if (score >= SCORE_MATE_BOUND) return score - ply;
  return score;
}
