// Helper searchers: with Threads above 1, that many searchers share the
// transposition table (the "lazy" scheme). The main searcher (the command
// loop's thread) does everything a one-thread search does: the clock, the
// input, the info lines, learning and the bestmove. Each helper searches the
// same root on its own thread, with its own searcher record, from its own
// first depth, and stops when the main search stops; what it finds reaches
// the main searcher through the table.
#pragma once

struct Position;
struct Searcher;

// The most searchers the Threads option offers. The WebAssembly build has no
// threads: one.
#ifdef __EMSCRIPTEN__
enum { MAX_SEARCH_THREADS = 1 };
#else
enum { MAX_SEARCH_THREADS = 256 };
#endif

// Makes count searchers (held to 1..MAX_SEARCH_THREADS) take part in later
// searches: starts or ends helper threads. Only between searches. Helper
// threads start once and wait between searches.
void SetSearchThreads(int count);
int SearchThreadCount();

// Sets the helpers searching root (up to depth_cap depth units), each after
// aging its ordering tables and zeroing its node count. Called by the main
// searcher once the root is ready; does nothing with one thread.
void StartHelpers(const Position& root, int depth_cap);

// Stops the helpers' search (through the stop flag) and waits until every
// helper has left it, so that the table and the node counts stand still.
void StopHelpers();

// After StopHelpers: the helper that finished the deepest iteration of the
// search, when that is deeper than than_depth (depth units), else null.
const Searcher* DeepestHelper(int than_depth);

// Ends every helper thread (stopping a search first). Also run at exit.
void EndSearchThreads();
