#include "search/tt.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TransEntry* TransTable = nullptr;
uint64_t TransEntries = 0;
uint32_t TransMask = 0;
int TransDate = 0;

namespace {

enum { ENTRIES_PER_MB = 65536 };

// Tables of at least a huge page start on a huge-page boundary, so that the
// system can back them with huge pages: a probe then rarely misses the TLB.
const uint64_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

// The bucket index takes the low 32 bits of the key, so 2^32 entries
// (65536 MB) is the most the table can address.
const int LARGEST_MB = 65536;

void* TableBlock = nullptr;  // what was allocated; TransTable is aligned inside it

// A zeroed block for the given megabytes, aligned at least so that each
// bucket fills one 64-byte cache line. Null when the memory cannot be had.
TransEntry* AllocateTable(int megabytes, void** block) {
  const uint64_t table_bytes = (uint64_t)megabytes * ENTRIES_PER_MB * sizeof(TransEntry);
  const uint64_t align = table_bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : 64;
  const uint64_t bytes = table_bytes + align;
  if (bytes > (uint64_t)SIZE_MAX) return nullptr;
  void* raw = std::calloc((size_t)bytes, 1);
  if (raw == nullptr) return nullptr;
  *block = raw;
  uintptr_t p = ((uintptr_t)raw + (uintptr_t)(align - 1)) & ~(uintptr_t)(align - 1);
#if defined(MADV_HUGEPAGE)
  if (align == HUGE_PAGE_BYTES) madvise((void*)p, (size_t)table_bytes, MADV_HUGEPAGE);
#endif
  return (TransEntry*)p;
}

inline TransEntry* Bucket(uint64_t key) {
  return TransTable + ((uint32_t)key & TransMask);
}

}  // namespace

void TransResize(int megabytes) {
  int size = 1;
  while (size * 2 <= megabytes && size < LARGEST_MB) size *= 2;
  // Allocate before freeing, so that a size the machine cannot give leaves
  // the engine with its old table rather than none.
  for (; size >= 1; size /= 2) {
    void* block = nullptr;
    TransEntry* table = AllocateTable(size, &block);
    if (table == nullptr) continue;
    std::free(TableBlock);
    TableBlock = block;
    TransTable = table;
    TransEntries = (uint64_t)size * ENTRIES_PER_MB;
    TransMask = (uint32_t)(TransEntries - 4);
    TransDate = 0;
    return;
  }
  TransClear();
}

void TransClear() {
  if (TransTable != nullptr) std::memset(TransTable, 0, (size_t)TransEntries * sizeof(TransEntry));
  TransDate = 0;
}

bool TransProbe(uint64_t key, int alpha, int beta, int depth, int ply, Move* move, int* score) {
  TransEntry* e = Bucket(key);
  for (int i = 0; i < 4; i++, e++) {
    if (e->key != key) continue;
    *move = e->move;
    if (e->depth < depth) return false;
    int s = ScoreFromTable(e->score, ply);
    if (((e->bound & BOUND_UPPER) && s <= alpha) || ((e->bound & BOUND_LOWER) && s >= beta)) {
      e->date = (uint16_t)TransDate;
      *score = s;
      return true;
    }
    return false;
  }
  *move = 0;
  return false;
}

Move TransMove(uint64_t key) {
  const TransEntry* e = Bucket(key);
  for (int i = 0; i < 4; i++, e++)
    if (e->key == key) return e->move;
  return 0;
}

int TransRefine(uint64_t key, int eval) {
  const TransEntry* e = Bucket(key);
  for (int i = 0; i < 4; i++, e++) {
    if (e->key != key) continue;
    if (e->bound & BOUND_UPPER) return e->score > eval ? e->score : eval;
    if (e->bound & BOUND_LOWER) return e->score < eval ? e->score : eval;
    return eval;
  }
  return eval;
}

void TransStore(uint64_t key, Move move, int score, int bound, int depth, int ply) {
  TransEntry* bucket = Bucket(key);
  TransEntry* target = nullptr;
  for (int i = 0; i < 4; i++) {
    if (bucket[i].key == key) {
      target = &bucket[i];
      break;
    }
  }
  if (target == nullptr) {
    // Older searches go first, then the shallowest; the earlier entry wins
    // a tie.
    int best_value = -1;
    for (int i = 0; i < 4; i++) {
      int age = (TransDate - bucket[i].date) & 255;
      int value = age * 256 - bucket[i].depth / 4 + 255;
      if (value > best_value) {
        best_value = value;
        target = &bucket[i];
      }
    }
  } else if (move == 0) {
    move = target->move;
  }
  target->key = key;
  target->date = (uint16_t)TransDate;
  target->move = (uint16_t)move;
  target->score = (int16_t)ScoreToTable(score, ply);
  target->bound = (uint8_t)bound;
  target->depth = (uint8_t)depth;
}
