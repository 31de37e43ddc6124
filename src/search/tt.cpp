#include "search/tt.h"

#include <sys/mman.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "search/searcher.h"

TransEntry* TransTable = nullptr;
uint64_t TransEntries = 0;
uint32_t TransMask = 0;
int TransDate = 0;

namespace {

// Tables of at least a huge page start on a huge-page boundary, so that the
// system can back them with huge pages: a probe then rarely misses the TLB.
const uint64_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

// The bucket index takes the low 32 bits of the key, so 2^32 entries
// (65536 MB) is the most the table can address.
const int LARGEST_MB = 65536;

// What was mapped: TransTable is aligned inside it. The table is mapped
// straight from the system rather than taken from the heap, so that a smaller
// Hash really gives the memory of a larger table back.
void* TableBlock = nullptr;
size_t TableBlockBytes = 0;

// A block for the given megabytes, aligned at least so that each bucket fills
// one 64-byte cache line; its pages are not yet committed. Null when the
// address space cannot be had.
TransEntry* AllocateTable(int megabytes, void** block, size_t* block_bytes) {
  const uint64_t table_bytes = (uint64_t)megabytes * TRANS_ENTRIES_PER_MB * sizeof(TransEntry);
  const uint64_t align = table_bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : 64;
  const uint64_t bytes = table_bytes + align;
  if (bytes > (uint64_t)SIZE_MAX) return nullptr;
  void* raw =
      mmap(nullptr, (size_t)bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  *block = raw;
  *block_bytes = (size_t)bytes;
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

int TransRoundedMegabytes(int megabytes) {
  int size = 1;
  while (size * 2 <= megabytes && size < LARGEST_MB) size *= 2;
  return size;
}

int TransResize(int megabytes) {
  // Allocate before freeing, so that a size the machine cannot give leaves
  // the engine with its old table rather than none.
  for (int size = TransRoundedMegabytes(megabytes); size >= 1; size /= 2) {
    void* block = nullptr;
    size_t block_bytes = 0;
    TransEntry* table = AllocateTable(size, &block, &block_bytes);
    if (table == nullptr) continue;
    if (TableBlock != nullptr) munmap(TableBlock, TableBlockBytes);
    TableBlock = block;
    TableBlockBytes = block_bytes;
    TransTable = table;
    TransEntries = (uint64_t)size * TRANS_ENTRIES_PER_MB;
    TransMask = (uint32_t)(TransEntries - 4);
    // Writing every entry commits every page now. Left to the search, the
    // first touch of each page would fault it in (and, for huge pages, have
    // the system compact memory for it) while the clock runs: at a few
    // gigabytes that costs seconds, far more than a move's time.
    TransClear();
    return size;
  }
  TransClear();
  return (int)(TransEntries / TRANS_ENTRIES_PER_MB);
}

void TransClear() {
  if (TransTable != nullptr)
    std::memset((void*)TransTable, 0, (size_t)TransEntries * sizeof(TransEntry));
  TransDate = 0;
}

namespace {

// The entry of the key in its bucket, with its data read once (so that the
// key check and the data it covers come from the same read); null when the
// key is absent.
inline TransEntry* FindEntry(uint64_t key, TransData* data) {
  TransEntry* e = Bucket(key);
  for (int i = 0; i < 4; i++, e++) {
    const uint64_t word = LoadWord(e->data);
    if ((LoadWord(e->check) ^ word) != key) continue;
    *data = UnpackTransData(word);
    return e;
  }
  return nullptr;
}

inline void WriteEntry(TransEntry* e, uint64_t key, const TransData& d) {
  const uint64_t word = PackTransData(d);
  StoreWord(e->data, word);
  StoreWord(e->check, key ^ word);
}

}  // namespace

bool TransProbe(uint64_t key, int alpha, int beta, int depth, int ply, Move* move, int* score) {
  TransData d;
  TransEntry* e = FindEntry(key, &d);
  if (e == nullptr) {
    *move = 0;
    return false;
  }
  *move = d.move;
  if (d.depth < depth) return false;
  int s = ScoreFromTable(d.score, ply);
  if (((d.bound & BOUND_UPPER) && s <= alpha) || ((d.bound & BOUND_LOWER) && s >= beta)) {
    // Only a changed date is written: other threads read this entry too,
    // and a write to it takes the cache line away from all of them.
    if (d.date != (uint16_t)TransDate) {
      d.date = (uint16_t)TransDate;
      WriteEntry(e, key, d);
    }
    *score = s;
    return true;
  }
  return false;
}

Move TransMove(uint64_t key) {
  TransData d;
  return FindEntry(key, &d) != nullptr ? d.move : 0;
}

int TransRefine(uint64_t key, int eval) {
  TransData d;
  if (FindEntry(key, &d) == nullptr) return eval;
  if (d.bound & BOUND_UPPER) return d.score > eval ? d.score : eval;
  if (d.bound & BOUND_LOWER) return d.score < eval ? d.score : eval;
  return eval;
}

void TransStore(uint64_t key, Move move, int score, int bound, int depth, int ply) {
  assert(score >= -SCORE_MATE && score <= SCORE_MATE);
  assert(bound >= BOUND_UPPER && bound <= BOUND_EXACT);
  assert(depth >= 0);
  TransData old;
  TransEntry* target = FindEntry(key, &old);
  if (target == nullptr) {
    // Older searches go first, then the shallowest; the earlier entry wins
    // a tie.
    TransEntry* bucket = Bucket(key);
    int best_value = -1;
    for (int i = 0; i < 4; i++) {
      const TransData d = EntryData(bucket[i]);
      int age = (TransDate - d.date) & 255;
      int value = age * 256 - d.depth / DEPTH_UNIT + 255;
      if (value > best_value) {
        best_value = value;
        target = &bucket[i];
      }
    }
  } else {
    // With several searchers, one may store a shallow bound over the deeper
    // entry another has just written for the same position; such a store
    // keeps the deeper entry.
    if (bound != BOUND_EXACT && old.date == (uint16_t)TransDate &&
        depth + 2 * DEPTH_UNIT < old.depth && ActiveSearchers.load(std::memory_order_relaxed) > 1)
      return;
    if (move == 0) move = old.move;
  }
  TransData d;
  d.date = (uint16_t)TransDate;
  d.move = (uint16_t)move;
  d.score = (int16_t)ScoreToTable(score, ply);
  d.bound = (uint8_t)bound;
  // Eight bits hold 63 plies and three quarters; deeper entries (a root
  // search at go depth 64 reaches 256 units) keep the deepest value rather
  // than wrapping to a shallow one.
  d.depth = (uint8_t)(depth < 255 ? depth : 255);
  WriteEntry(target, key, d);
}

int TransHashfull() {
  const uint64_t sample = TransEntries < 1000 ? TransEntries : 1000;
  int dated = 0;
  for (uint64_t i = 0; i < sample; i++) {
    const uint64_t word = LoadWord(TransTable[i].data);
    dated += word != 0 && UnpackTransData(word).date == (uint16_t)TransDate;
  }
  return sample == 0 ? 0 : (int)(dated * 1000 / sample);
}
