// Transposition table: sizes, replacement, bounds and mate-score conversion.
#include "search/tt.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "search/searcher.h"
#include "support/sanitizers.h"

namespace {

class TransTableTest : public testing::Test {
 protected:
  void SetUp() override {
    TransResize(1);
    TransDate = 0;
  }

  // Keys that share one bucket: same low 32 bits.
  static uint64_t BucketKey(int i) { return ((uint64_t)(i + 1) << 32) | 0x40; }
  static TransEntry* BucketOf(uint64_t key) { return TransTable + ((uint32_t)key & TransMask); }
  // Gives the key's entry (the first of its bucket) another date.
  static void SetDate(uint64_t key, int date) {
    TransEntry& e = BucketOf(key)[0];
    TransData d = EntryData(e);
    d.date = (uint16_t)date;
    StoreWord(e.data, PackTransData(d));
    StoreWord(e.check, key ^ PackTransData(d));
  }
};

TEST_F(TransTableTest, SizeIsAPowerOfTwoOfMegabytes) {
  const struct {
    int megabytes;
    uint64_t entries;
  } cases[] = {
      {100, 4194304}, {64, 4194304}, {16, 1048576}, {31, 1048576}, {3, 131072},
      {2, 131072},    {1, 65536},    {0, 65536},    {-5, 65536},
  };
  for (const auto& c : cases) {
    TransDate = 7;
    EXPECT_EQ((uint64_t)TransResize(c.megabytes) * TRANS_ENTRIES_PER_MB, c.entries);
    EXPECT_EQ(TransEntries, c.entries) << c.megabytes;
    EXPECT_EQ(TransMask, (uint32_t)(c.entries - 4)) << c.megabytes;
    EXPECT_EQ(TransDate, 0);
    EXPECT_EQ(EntryKey(TransTable[TransEntries - 1]), 0u);
  }
}

TEST_F(TransTableTest, ClearEmptiesEveryEntryAndResetsTheDate) {
  TransDate = 9;
  TransStore(12345, 77, 10, BOUND_EXACT, 8, 0);
  Move move = -1;
  int score = 0;
  TransProbe(12345, -100, 100, 4, 0, &move, &score);
  EXPECT_EQ(move, 77);
  TransClear();
  EXPECT_EQ(TransDate, 0);
  EXPECT_EQ(TransEntries, 65536u);
  TransProbe(12345, -100, 100, 4, 0, &move, &score);
  EXPECT_EQ(move, 0);
  EXPECT_EQ(TransMove(12345), 0);
}

TEST_F(TransTableTest, MateScoresCountFromTheStoredNode) {
  const int s = 31990;
  TransStore(BucketKey(0), 0, s, BOUND_LOWER, 8, 5);
  EXPECT_EQ(EntryData(*BucketOf(BucketKey(0))).score, s + 5);
  Move move = 0;
  int score = 0;
  ASSERT_TRUE(TransProbe(BucketKey(0), 0, 1, 8, 3, &move, &score));
  EXPECT_EQ(score, s + 2);

  TransStore(BucketKey(1), 0, -s, BOUND_UPPER, 8, 5);
  EXPECT_EQ(EntryData(BucketOf(BucketKey(1))[1]).score, -s - 5);
  ASSERT_TRUE(TransProbe(BucketKey(1), 0, 1, 8, 3, &move, &score));
  EXPECT_EQ(score, -s - 2);

  // Ordinary scores are stored as they are.
  EXPECT_EQ(ScoreToTable(29999, 7), 29999);
  EXPECT_EQ(ScoreToTable(-29999, 7), -29999);
  EXPECT_EQ(ScoreFromTable(30000, 7), 29993);
}

TEST_F(TransTableTest, CutsOnlyWithEnoughDepthAndABoundOutsideTheWindow) {
  TransDate = 3;
  TransStore(BucketKey(0), 99, 50, BOUND_EXACT, 8, 0);
  SetDate(BucketKey(0), 1);
  Move move = 0;
  int score = 0;
  // Inside the window an exact entry gives only its move.
  EXPECT_FALSE(TransProbe(BucketKey(0), 0, 100, 8, 0, &move, &score));
  EXPECT_EQ(move, 99);
  EXPECT_EQ(EntryData(*BucketOf(BucketKey(0))).date, 1);
  // Too shallow.
  EXPECT_FALSE(TransProbe(BucketKey(0), 60, 61, 12, 0, &move, &score));
  // Below alpha (upper bit) and above beta (lower bit); a cut refreshes the
  // date.
  EXPECT_TRUE(TransProbe(BucketKey(0), 60, 61, 8, 0, &move, &score));
  EXPECT_EQ(score, 50);
  EXPECT_EQ(EntryData(*BucketOf(BucketKey(0))).date, 3);
  EXPECT_TRUE(TransProbe(BucketKey(0), 30, 40, 4, 0, &move, &score));

  TransStore(BucketKey(1), 0, 50, BOUND_UPPER, 8, 0);
  EXPECT_FALSE(TransProbe(BucketKey(1), 30, 40, 8, 0, &move, &score));
  EXPECT_TRUE(TransProbe(BucketKey(1), 50, 60, 8, 0, &move, &score));
  TransStore(BucketKey(2), 0, 50, BOUND_LOWER, 8, 0);
  EXPECT_FALSE(TransProbe(BucketKey(2), 60, 70, 8, 0, &move, &score));
  EXPECT_TRUE(TransProbe(BucketKey(2), 40, 50, 8, 0, &move, &score));
}

// A quiescence entry (depth 1) supplies a move to the main search but never
// a cut-off there.
TEST_F(TransTableTest, QuiescenceEntryGivesOnlyItsMoveToTheMainSearch) {
  TransStore(555, 1234, 500, BOUND_LOWER, 1, 0);
  Move move = 0;
  int score = 0;
  EXPECT_FALSE(TransProbe(555, 0, 1, 4, 0, &move, &score));
  EXPECT_EQ(move, 1234);
  EXPECT_TRUE(TransProbe(555, 0, 1, 1, 0, &move, &score));
}

TEST_F(TransTableTest, StoreWithoutMoveKeepsTheMoveOfTheKey) {
  TransStore(BucketKey(0), 321, 10, BOUND_LOWER, 12, 0);
  TransStore(BucketKey(0), 0, -20, BOUND_UPPER, 16, 0);
  const TransEntry* e = BucketOf(BucketKey(0));
  EXPECT_EQ(EntryData(*e).move, 321);
  EXPECT_EQ(EntryData(*e).score, -20);
  EXPECT_EQ(EntryData(*e).bound, BOUND_UPPER);
  EXPECT_EQ(EntryData(*e).depth, 16);
  // A store with a move replaces it; a store of another key does not touch it.
  TransStore(BucketKey(0), 456, 0, BOUND_EXACT, 4, 0);
  EXPECT_EQ(EntryData(*e).move, 456);
}

// With one searcher a store for a key always replaces its entry (the last
// search of a node knows best). With several, another searcher's deeper bound
// of the running search is kept against a bound more than two plies
// shallower; an exact score, an older entry or a near depth still replace.
TEST_F(TransTableTest, SeveralSearchersKeepADeeperBoundOfTheRunningSearch) {
  const struct {
    int searchers, old_depth, new_depth, bound, old_date;
    bool replaced;
  } cases[] = {
      {1, 40, 4, BOUND_LOWER, 5, true},   // one searcher: as always
      {2, 40, 4, BOUND_LOWER, 5, false},  // far shallower bound: kept
      {2, 40, 4, BOUND_UPPER, 5, false},
      {2, 40, 4, BOUND_EXACT, 5, true},   // an exact score replaces
      {2, 40, 4, BOUND_LOWER, 4, true},   // the entry of an earlier search
      {2, 40, 32, BOUND_LOWER, 5, true},  // two plies shallower: replaces
      {2, 40, 31, BOUND_LOWER, 5, false},
      {4, 8, 40, BOUND_UPPER, 5, true},  // deeper: replaces
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.searchers << " searchers, " << c.old_depth << " -> "
                                    << c.new_depth << " bound " << c.bound);
    TransClear();
    TransDate = c.old_date;
    ActiveSearchers.store(1);
    TransStore(BucketKey(0), 111, 70, BOUND_LOWER, c.old_depth, 0);
    TransDate = 5;
    ActiveSearchers.store(c.searchers);
    TransStore(BucketKey(0), 222, -30, c.bound, c.new_depth, 0);
    ActiveSearchers.store(1);
    const TransData d = EntryData(*BucketOf(BucketKey(0)));
    EXPECT_EQ(EntryKey(*BucketOf(BucketKey(0))), BucketKey(0));
    EXPECT_EQ(d.depth, c.replaced ? c.new_depth : c.old_depth);
    EXPECT_EQ(d.move, c.replaced ? 222 : 111);
    EXPECT_EQ(d.score, c.replaced ? -30 : 70);
  }
}

TEST_F(TransTableTest, ReplacesTheShallowestOfTheCurrentSearch) {
  TransDate = 5;
  const int depths[4] = {12, 4, 8, 7};  // depth / 4: 3, 1, 2, 1
  for (int i = 0; i < 4; i++) TransStore(BucketKey(i), 0, 0, BOUND_EXACT, depths[i], 0);
  TransEntry* bucket = BucketOf(BucketKey(0));
  for (int i = 0; i < 4; i++) EXPECT_EQ(EntryKey(bucket[i]), BucketKey(i));

  TransStore(BucketKey(10), 0, 0, BOUND_EXACT, 20, 0);
  EXPECT_EQ(EntryKey(bucket[1]), BucketKey(10));  // earliest of the two with 1
  TransStore(BucketKey(11), 0, 0, BOUND_EXACT, 20, 0);
  EXPECT_EQ(EntryKey(bucket[3]), BucketKey(11));
  TransStore(BucketKey(12), 0, 0, BOUND_EXACT, 20, 0);
  EXPECT_EQ(EntryKey(bucket[2]), BucketKey(12));
}

TEST_F(TransTableTest, ReplacesOlderSearchesFirst) {
  TransDate = 255;
  TransStore(BucketKey(0), 0, 0, BOUND_EXACT, 40, 0);
  TransStore(BucketKey(1), 0, 0, BOUND_EXACT, 40, 0);
  TransStore(BucketKey(2), 0, 0, BOUND_EXACT, 8, 0);
  TransStore(BucketKey(3), 0, 0, BOUND_EXACT, 40, 0);
  TransDate = 0;  // the date wraps: the entries above are one search old
  TransStore(BucketKey(0), 0, 0, BOUND_EXACT, 4, 0);  // same key: refreshed in place
  TransStore(BucketKey(10), 0, 0, BOUND_EXACT, 4, 0);
  TransEntry* bucket = BucketOf(BucketKey(0));
  EXPECT_EQ(EntryKey(bucket[0]), BucketKey(0));
  EXPECT_EQ(EntryKey(bucket[2]),
            BucketKey(10));  // the shallowest old entry, not the new shallow one
  TransStore(BucketKey(11), 0, 0, BOUND_EXACT, 4, 0);
  EXPECT_EQ(EntryKey(bucket[1]), BucketKey(11));  // old entries before current ones
}

// Eight bits hold the depth: a deeper store (a root search at go depth 64
// reaches 256 units) keeps the deepest depth instead of wrapping round to a
// shallow one that any probe would refuse.
TEST_F(TransTableTest, DepthsBeyondEightBitsSaturate) {
  const struct {
    int stored, kept;
  } cases[] = {{254, 254}, {255, 255}, {256, 255}, {256 + 8, 255}, {1000, 255}};
  for (const auto& c : cases) {
    TransStore(BucketKey(0), 42, 7, BOUND_EXACT, c.stored, 0);
    EXPECT_EQ(EntryData(BucketOf(BucketKey(0))[0]).depth, c.kept) << c.stored;
    Move move = 0;
    int score = 0;
    EXPECT_TRUE(TransProbe(BucketKey(0), -100, 5, 200, 0, &move, &score)) << c.stored;
    EXPECT_EQ(score, 7);
  }
}

TEST_F(TransTableTest, RefineTakesTheStoredBound) {
  TransStore(BucketKey(0), 0, 100, BOUND_UPPER, 4, 0);
  EXPECT_EQ(TransRefine(BucketKey(0), 50), 100);
  EXPECT_EQ(TransRefine(BucketKey(0), 150), 150);
  TransStore(BucketKey(1), 0, 100, BOUND_LOWER, 4, 0);
  EXPECT_EQ(TransRefine(BucketKey(1), 150), 100);
  EXPECT_EQ(TransRefine(BucketKey(1), 50), 50);
  TransStore(BucketKey(2), 0, 100, BOUND_EXACT, 4, 0);
  EXPECT_EQ(TransRefine(BucketKey(2), 50), 100);
  EXPECT_EQ(TransRefine(BucketKey(7), 42), 42);
}

// Two threads store and probe eight keys of one bucket at once, each key
// always with its own move, score and depth. However the two threads' writes
// interleave, a probe that finds a key gets that key's data, never a mix of
// two stores. (The moves differ in the data word's low half while the keys
// differ only in their high half, so no torn pair can pass the key check.)
TEST_F(TransTableTest, TwoThreadsOnOneBucketNeverSeeATornEntry) {
  const int kRounds = 2000000;
  std::atomic<int> torn(0), found(0), ready(0);
  auto hammer = [&](int stride) {
    // Both threads start together, so that their writes do overlap.
    ready++;
    while (ready.load() < 2) {
    }
    for (int n = 0; n < kRounds; n++) {
      const int i = (n * stride) % 8;
      TransStore(BucketKey(i), 100 + i, 10 * i, BOUND_EXACT, 4 + i, 0);
      const int j = (n * stride + 3) % 8;
      Move move = 0;
      int score = 0;
      if (TransProbe(BucketKey(j), -32000, -31999, 0, 0, &move, &score)) {
        found++;
        if (move != 100 + j || score != 10 * j) torn++;
      } else if (move != 0 && move != 100 + j) {
        torn++;
      }
    }
  };
  std::thread other(hammer, 3);
  hammer(5);
  other.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(found.load(), 0);
}

// Address space of this process in bytes.
long long AddressSpace() {
  long long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%lld", &pages) != 1) pages = -1;
  std::fclose(f);
  return pages * sysconf(_SC_PAGESIZE);
}

// Resident memory of this process in bytes.
long long Resident() {
  long long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// A resize commits the table's pages itself: a search must never be the one
// to fault them in, which at a few gigabytes takes seconds.
TEST_F(TransTableTest, ResizeCommitsEveryPage) {
  const long long before = Resident();
  ASSERT_GT(before, 0);
  TransResize(64);
  EXPECT_GE(Resident() - before, 60LL << 20);
  TransResize(1);
  EXPECT_LT(Resident() - before, 8LL << 20) << "the larger table's memory is given back";
}

// Exit status of a child that cannot set up a clean limit.
const int SKIP_STATUS = 77;

// Runs body in a child process whose address space may grow by at most
// headroom bytes; returns the child's exit status.
int WithAddressLimit(long long headroom, int (*body)()) {
  pid_t pid = fork();
  if (pid == 0) {
    // Every table block then comes from a fresh mapping, which the limit
    // governs, rather than from memory the allocator already holds.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    // Free chunks the allocator already holds in its heap (left by earlier
    // tests in this process) could serve a table block without new address
    // space: use them all up, so every table block needs a fresh mapping.
    for (;;) {
      void* p = std::malloc((1 << 20) + 64);
      if (p == nullptr) break;
      if ((char*)p >= (char*)sbrk(0)) {
        std::free(p);
        break;
      }
    }
    malloc_trim(0);
    long long now = AddressSpace();
    if (now < 0) _exit(90);
    rlimit limit = {(rlim_t)(now + headroom), (rlim_t)(now + headroom)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(91);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// The table still works: a stored entry is found again.
bool TableWorks() {
  TransStore(777, 42, 5, BOUND_EXACT, 8, 0);
  return TransMove(777) == 42;
}

TEST_F(TransTableTest, TooLargeASizeFallsBackToASmallerOne) {
  if (UNDER_ASAN || UNDER_TSAN)
    GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
#ifdef TARVIK_EMULATOR
  GTEST_SKIP() << "the emulator reserves the guest's address space itself";
#endif
  TransResize(16);
  int status = WithAddressLimit(40LL << 20, [] {
    if (TransResize(65536) != 32) return 3;
    if (TransEntries != 32u * 65536) return 1;
    return TableWorks() ? 0 : 2;
  });
  if (status == SKIP_STATUS) GTEST_SKIP() << "the allocator holds free memory in this process";
  EXPECT_EQ(status, 0);
}

TEST_F(TransTableTest, NoMemoryAtAllKeepsTheOldTable) {
  if (UNDER_ASAN || UNDER_TSAN)
    GTEST_SKIP() << "address-space limits do not apply under the sanitizers";
#ifdef TARVIK_EMULATOR
  GTEST_SKIP() << "the emulator reserves the guest's address space itself";
#endif
  TransResize(16);
  int status = WithAddressLimit(256LL << 10, [] {
    TransEntry* old = TransTable;
    TransStore(888, 7, 5, BOUND_EXACT, 8, 0);
    TransDate = 4;
    if (TransResize(1024) != 16) return 4;
    if (TransTable != old || TransEntries != 16u * 65536) return 1;
    if (TransDate != 0 || TransMove(888) != 0) return 2;  // emptied like any resize
    return TableWorks() ? 0 : 3;
  });
  if (status == SKIP_STATUS) GTEST_SKIP() << "the allocator holds free memory in this process";
  EXPECT_EQ(status, 0);
}

}  // namespace
