// What a run reports: the Elo estimate, the summary of results and faults,
// the memory of reused engines, and the PGN file of the games.
#pragma once

#include <string>
#include <vector>

#include "gamerunner/match.h"

namespace gamerunner {

// One reading of an engine process's memory, taken after a game.
struct MemorySample {
  int game;     // number of the game just played
  int slot;     // from 0
  int engine;   // 0 for engine1, 1 for engine2
  long pid;     // the process, which changes when an engine is restarted
  int hash_mb;  // the Hash size of that game, 0 when none was set
  long rss_kb;
  long vmsize_kb;
};
extern std::vector<MemorySample> MemoryLog;

// Resident size over the run of one engine of one slot.
struct SlotMemory {
  int slot, engine;
  long first_kb, max_kb, last_kb;
  long max_vmsize_kb;
  int samples;
  int processes;  // 1 unless the engine was restarted
};

// In the order slot, engine; only the pairs that have samples.
std::vector<SlotMemory> SummariseSlots(const std::vector<MemorySample>& log);

// Resident size at one Hash value in each quarter of the run (by game
// number): a leak shows as growth from quarter to quarter at the same Hash.
enum { RUN_PARTS = 4 };
struct HashMemory {
  int hash_mb;
  int samples[RUN_PARTS];
  double mean_kb[RUN_PARTS];  // 0 for a quarter without samples
  long max_kb[RUN_PARTS];
};

// One row per Hash value, in ascending order, for a run of the given number
// of games.
std::vector<HashMemory> SummariseHashes(const std::vector<MemorySample>& log, int games);

// The Elo difference of a score (between 0 and 1, both excluded).
double EloFromScore(double score);

// Elo difference of the score and the half-width of its 95% interval, from
// the spread of the single game scores (HUGE_VAL when the interval reaches
// 0% or 100%). False when the score itself is 0% or 100%.
bool EstimateElo(int wins, int draws, int losses, double& elo, double& margin);

// The faults of engine (0 or 1) over the run.
int FaultCount(int engine);

void PrintSummary(int games_played);
// Resident size per slot and engine over the run, and at each Hash value
// by quarter of the run (of the games played, which an interrupted run cuts
// short).
void PrintMemorySummary(int games);
bool WriteMemoryLog();
bool WritePgn(const std::vector<Game>& games, size_t count);

}  // namespace gamerunner
