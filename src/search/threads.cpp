#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/line.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "search/searcher.h"
#include "search/timecontrol.h"

namespace {

int ThreadCount = 1;

#ifndef __EMSCRIPTEN__

// What the helpers share with the main searcher, under Lock: the root and
// its depth cap, the generation of the latest search (a helper searches once
// per generation), how many helpers are still in a search, and whether they
// are to end.
std::mutex Lock;
std::condition_variable Wake;  // a new search, or the end
std::condition_variable Idle;  // a helper has left its search
Position Root;
int RootDepthCap = 0;
unsigned Generation = 0;
int Searching = 0;
int Registered = 0;  // helpers whose records are in SearcherRecords
bool Ending = false;
// Never destroyed: the threads are joined by EndSearchThreads (at exit too),
// and a joinable std::thread destroyed at exit would end the program.
std::vector<std::thread>* Helpers = nullptr;

// Which depths a helper leaves out, so that the helpers spread over the
// depths around the main search's instead of all searching the same one:
// helper i leaves out blocks of SkipSize depths in turn, shifted by
// SkipPhase.
const int SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
const int SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool SkipsDepth(int index, int plies) {
  const int i = (index - 1) % 20;
  return ((plies + SkipPhase[i]) / SkipSize[i]) % 2 != 0;
}

// The first depth (depth units) from depth on that helper index searches.
int HelperDepthFrom(int index, int depth) {
  while (SkipsDepth(index, depth / DEPTH_UNIT)) depth += DEPTH_UNIT;
  return depth;
}

// One helper's search: iterative deepening like the main searcher's, over
// the depths its skip pattern leaves it, with no clock, input or report of
// its own. It ends when the main search raises the stop flag.
void HelperSearch(Position& pos, int index, int depth_cap) {
  Searcher& me = ThisSearcher;
  AgeOrderingTables(me.ordering);
  me.root_line[0] = 0;
  me.root_score = 0;
  StartEvalCache();
  me.finished_depth = 0;
  int previous = 0;
  me.root_depth = HelperDepthFrom(index, DEPTH_UNIT);
  while (me.root_depth <= depth_cap) {
    const int score = AspirationSearch(pos, previous, ThisSearcher.root_line);
    if (SearchAborted()) break;
    previous = score;
    me.root_score = score;
    me.finished_depth = me.root_depth;
    me.finished_score = score;
    CopyLine(me.finished_line, me.root_line);
    // The next depth of its pattern, but never one the main search has
    // already passed.
    const int main_depth = MainIterationDepth.load(std::memory_order_relaxed);
    me.root_depth = HelperDepthFrom(index, std::max(me.root_depth + DEPTH_UNIT, main_depth));
  }
  StopEvalCache();
}

void HelperThread(int index) {
  ThisSearcher.main = false;
  ThisSearcher.root_depth = DEPTH_UNIT;
  ClearOrderingTables(ThisSearcher.ordering);
  unsigned seen = 0;
  {
    std::lock_guard<std::mutex> hold(Lock);
    SearcherRecords[index] = &ThisSearcher;
    Registered++;
    seen = Generation;
  }
  Idle.notify_all();
  for (;;) {
    Position pos;
    int depth_cap = 0;
    {
      std::unique_lock<std::mutex> hold(Lock);
      Wake.wait(hold, [&] { return Ending || Generation != seen; });
      if (Ending) return;
      seen = Generation;
      pos = Root;
      depth_cap = RootDepthCap;
    }
    HelperSearch(pos, index, depth_cap);
    {
      std::lock_guard<std::mutex> hold(Lock);
      Searching--;
    }
    Idle.notify_all();
  }
}

void JoinHelpers() {
  if (Helpers == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(Lock);
    Ending = true;
  }
  Wake.notify_all();
  for (std::thread& t : *Helpers) t.join();
  Helpers->clear();
  ActiveSearchers.store(1);
  std::lock_guard<std::mutex> hold(Lock);
  for (int i = 1; i < MAX_SEARCHERS; i++) SearcherRecords[i] = nullptr;
  Registered = 0;
  Ending = false;
}

#endif

}  // namespace

int SearchThreadCount() {
  return ThreadCount;
}

#ifdef __EMSCRIPTEN__

void SetSearchThreads(int) {}
const Searcher* DeepestHelper(int) {
  return nullptr;
}
void StartHelpers(const Position&, int) {}
void StopHelpers() {}
void EndSearchThreads() {}

#else

void SetSearchThreads(int count) {
  if (count < 1) count = 1;
  if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
  if (count == ThreadCount) return;
  JoinHelpers();
  ThreadCount = count;
  if (count == 1) return;
  if (Helpers == nullptr) {
    Helpers = new std::vector<std::thread>();
    std::atexit(EndSearchThreads);
  }
  for (int i = 1; i < count; i++) Helpers->emplace_back(HelperThread, i);
  // Every helper has registered its record before the first search counts
  // its nodes.
  std::unique_lock<std::mutex> hold(Lock);
  Idle.wait(hold, [count] { return Registered == count - 1; });
}

void StartHelpers(const Position& root, int depth_cap) {
  if (ThreadCount == 1) return;
  for (int i = 1; i < ThreadCount; i++) SearcherRecords[i]->nodes.store(0);
  {
    std::lock_guard<std::mutex> hold(Lock);
    Root = root;
    RootDepthCap = depth_cap;
    Searching = ThreadCount - 1;
    Generation++;
  }
  ActiveSearchers.store(ThreadCount);
  Wake.notify_all();
}

void StopHelpers() {
  if (ThreadCount == 1) return;
  AbortSearch = 1;
  std::unique_lock<std::mutex> hold(Lock);
  Idle.wait(hold, [] { return Searching == 0; });
}

const Searcher* DeepestHelper(int than_depth) {
  const Searcher* deepest = nullptr;
  const int n = ActiveSearchers.load();
  for (int i = 1; i < n; i++) {
    const Searcher* s = SearcherRecords[i];
    if (s->finished_depth > than_depth && s->finished_line[0] != 0 &&
        (deepest == nullptr || s->finished_depth > deepest->finished_depth))
      deepest = s;
  }
  return deepest;
}

void EndSearchThreads() {
  StopHelpers();
  JoinHelpers();
  ThreadCount = 1;
  ActiveSearchers.store(1);
}

#endif
