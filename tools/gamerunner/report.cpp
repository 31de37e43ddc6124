/*
 * Turns the outcome of a run into console tables, a CSV of memory readings and a PGN file. Results
 * and fault counts come from the shared Stats, switches and file names from Config, and memory
 * readings from MemoryLog, which must hold its samples in the order they were taken before the
 * memory functions run. The Summarise functions reduce that log to rows without printing, and
 * PrintMemorySummary lays the rows out. The Elo figures are computed from win, draw and loss
 * counts alone, and PrintSummary supplies those of engine 0.
 */
#include "gamerunner/report.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamerunner/pgn.h"

namespace gamerunner {

std::vector<MemorySample> MemoryLog;

// Groups by linear search over the rows found so far, which suits a small number of slot and
// engine pairs. The log must be in time order, because first_kb, last_kb and the process count all
// depend on which sample comes first.
std::vector<SlotMemory> SummariseSlots(const std::vector<MemorySample>& log) {
  std::vector<SlotMemory> out;
  // Runs parallel to out, index for index, so sorting out has to wait until the loop is done with
  // it.
  std::vector<long> last_pid;
  for (const MemorySample& sample : log) {
    size_t i = 0;
    while (i < out.size() && (out[i].slot != sample.slot || out[i].engine != sample.engine)) i++;
    if (i == out.size()) {
      // The new row starts with zero samples and one process. The shared update below then counts
      // this same sample, and since last_pid already holds its pid it is not taken for a restart.
      out.push_back(
          {sample.slot, sample.engine, sample.rss_kb, sample.rss_kb, sample.rss_kb, 0, 0, 1});
      last_pid.push_back(sample.pid);
    }
    SlotMemory& m = out[i];
    m.max_kb = std::max(m.max_kb, sample.rss_kb);
    m.max_vmsize_kb = std::max(m.max_vmsize_kb, sample.vmsize_kb);
    m.last_kb = sample.rss_kb;
    m.samples++;
    // Counts changes of pid between consecutive samples of the pair: pids 70, 70, 91 give 2
    // processes.
    if (sample.pid != last_pid[i]) m.processes++;
    last_pid[i] = sample.pid;
  }
  std::sort(out.begin(), out.end(), [](const SlotMemory& a, const SlotMemory& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.engine < b.engine;
  });
  return out;
}

std::vector<HashMemory> SummariseHashes(const std::vector<MemorySample>& log, int games) {
  std::vector<HashMemory> out;
  for (const MemorySample& sample : log) {
    size_t i = 0;
    while (i < out.size() && out[i].hash_mb != sample.hash_mb) i++;
    if (i == out.size()) out.push_back({sample.hash_mb, {}, {}, {}});
    // Game numbers start at 1. With 10 games, game 3 gives 2 * 4 / 10 = 0 and game 4 gives 3 * 4 /
    // 10 = 1, so the quarters hold 3, 2, 3 and 2 games. The product is 64-bit so that it cannot
    // overflow, and the max avoids a division by zero.
    int part = (int)((int64_t)(sample.game - 1) * RUN_PARTS / std::max(games, 1));
    // A game number outside 1..games would index past the arrays; it is counted in the nearest
    // quarter instead.
    part = std::min(std::max(part, 0), RUN_PARTS - 1);
    HashMemory& h = out[i];
    h.samples[part]++;
    // Holds a sum until the loop after this one divides it by the sample count.
    h.mean_kb[part] += sample.rss_kb;
    h.max_kb[part] = std::max(h.max_kb[part], sample.rss_kb);
  }
  for (HashMemory& h : out)
    for (int part = 0; part < RUN_PARTS; part++)
      if (h.samples[part] > 0) h.mean_kb[part] /= h.samples[part];
  std::sort(out.begin(), out.end(),
            [](const HashMemory& a, const HashMemory& b) { return a.hash_mb < b.hash_mb; });
  return out;
}

// Inverse of the logistic Elo curve: 0.5 gives 0 and 0.75 gives about +191. A score of 0 or 1 has
// no finite result, so EstimateElo rejects both before calling.
double EloFromScore(double score) {
  return -400.0 * std::log10(1.0 / score - 1.0);
}

// Leaves elo and margin unset when it returns false, so callers must test the result first.
// Example: +10 =20 -10 gives score 0.5, variance 0.125 and deviation sqrt(0.125 / 40) = 0.056. The
// interval is then about 0.39 to 0.61, which is 0 +/- 77 Elo.
bool EstimateElo(int wins, int draws, int losses, double& elo, double& margin) {
  int games = wins + draws + losses;
  if (games == 0) return false;
  double score = (wins + 0.5 * draws) / games;
  if (score <= 0.0 || score >= 1.0) return false;
  // Mean squared distance of the single results 1, 0.5 and 0 from the score. Draws lie nearer the
  // middle, so a drawish match gets a narrower interval than a decisive one with the same score.
  double variance = (wins * (1 - score) * (1 - score) + draws * (0.5 - score) * (0.5 - score) +
                     losses * score * score) /
                    games;
  // Standard error of the mean score; the 1.96 below is the two-sided 95% point of the normal
  // distribution.
  double deviation = std::sqrt(variance / games);
  double low = score - 1.96 * deviation, high = score + 1.96 * deviation;
  elo = EloFromScore(score) + 0.0;  // no "-0.0"
  // An interval reaching 0% or 100% has no finite Elo width.
  margin = low <= 0.0 || high >= 1.0 ? HUGE_VAL : (EloFromScore(high) - EloFromScore(low)) / 2;
  return true;
}

// Starts at kind 1 because kind 0 stands for no fault; the fault table in PrintSummary skips it
// too.
int FaultCount(int engine) {
  int total = 0;
  for (int kind = 1; kind < FAULT_KINDS; kind++) total += Stats[engine].faults[kind];
  return total;
}

void PrintSummary(int games_played) {
  const EngineStats& s = Stats[0];
  std::printf("\nGames: %d   %s vs %s: +%d =%d -%d", games_played, EngineName(0).c_str(),
              EngineName(1).c_str(), s.wins, s.draws, s.losses);
  if (games_played > 0)
    std::printf("   score %.1f%%", 100.0 * (s.wins + 0.5 * s.draws) / games_played);
  std::printf("\n");
  double elo, margin;
  // Stays "inf" when the interval has no finite width.
  char width[32] = "inf";
  if (EstimateElo(s.wins, s.draws, s.losses, elo, margin)) {
    if (!std::isinf(margin)) std::snprintf(width, sizeof(width), "%.1f", margin);
    std::printf("Elo difference: %+.1f +/- %s (95%%)\n", elo, width);
  } else if (games_played > 0) {
    // Reached when EstimateElo refuses: wins alone print "+inf", losses alone "-inf", and "n/a"
    // means that games were played but none was scored.
    std::printf("Elo difference: %s\n", s.wins > 0 ? "+inf" : s.losses > 0 ? "-inf" : "n/a");
  }
  std::printf("%-32s %12s %12s\n", "", EngineName(0).c_str(), EngineName(1).c_str());
  // Indexed by fault kind, so the order must match the enumeration and a new kind needs its own
  // row here.
  const char* const rows[] = {"",        "illegal moves", "malformed bestmoves",
                              "crashes", "hangs",         "time losses"};
  for (int kind = 1; kind < FAULT_KINDS; kind++)
    std::printf("%-32s %12d %12d\n", rows[kind], Stats[0].faults[kind], Stats[1].faults[kind]);
  std::printf("%-32s %12d %12d\n", "late moves (within tolerance)", Stats[0].late_moves,
              Stats[1].late_moves);
  std::printf("%-32s %12lld %12lld\n", "least clock left after a move",
              (long long)Stats[0].least_left, (long long)Stats[1].least_left);
  if (Config.ponder_every > 0) {
    std::printf("%-32s %12d %12d\n", "ponderhits", Stats[0].ponder_hits, Stats[1].ponder_hits);
    std::printf("%-32s %12d %12d\n", "ponder misses (stopped)", Stats[0].ponder_misses,
                Stats[1].ponder_misses);
    std::printf("%-32s %12d %12d\n", "bestmoves while pondering", Stats[0].early_ponders,
                Stats[1].early_ponders);
  }
  std::printf("Faults: %d\n", FaultCount(0) + FaultCount(1));
}

// The argument must be the number of games the quarters are to divide, since it fixes both the
// column titles and the grouping in SummariseHashes.
void PrintMemorySummary(int games) {
  if (MemoryLog.empty()) return;
  std::printf("\nMemory after each game (VmRSS, kB)\n");
  std::printf("%-6s %-14s %8s %10s %10s %10s %12s %10s\n", "slot", "engine", "games", "first",
              "max", "last", "max VmSize", "processes");
  for (const SlotMemory& m : SummariseSlots(MemoryLog))
    std::printf("%-6d %-14s %8d %10ld %10ld %10ld %12ld %10d\n", m.slot + 1,
                EngineName(m.engine).c_str(), m.samples, m.first_kb, m.max_kb, m.last_kb,
                m.max_vmsize_kb, m.processes);
  std::printf("Mean VmRSS (kB) at each Hash value by quarter of the run, [largest]\n");
  std::printf("%-8s", "Hash MB");
  for (int part = 0; part < RUN_PARTS; part++) {
    // Inverts the grouping formula by rounding up. With 10 games the titles read 1-3, 4-5, 6-8 and
    // 9-10, matching the parts SummariseHashes assigns.
    char title[32];
    // The games g with part = (g - 1) * RUN_PARTS / games.
    std::snprintf(title, sizeof(title), "games %d-%d",
                  (part * games + RUN_PARTS - 1) / RUN_PARTS + 1,
                  ((part + 1) * games + RUN_PARTS - 1) / RUN_PARTS);
    std::printf(" %22s", title);
  }
  std::printf(" %10s\n", "last-first");
  for (const HashMemory& h : SummariseHashes(MemoryLog, games)) {
    char label[16];
    // The "default" format has no conversion, so the extra argument is simply ignored.
    std::snprintf(label, sizeof(label), h.hash_mb > 0 ? "%d" : "default", h.hash_mb);
    std::printf("%-8s", label);
    for (int part = 0; part < RUN_PARTS; part++) {
      char cell[32] = "-";
      if (h.samples[part] > 0)
        std::snprintf(cell, sizeof(cell), "%.0f [%ld]", h.mean_kb[part], h.max_kb[part]);
      std::printf(" %22s", cell);
    }
    // The difference needs samples in both the first and the last quarter; otherwise the column is
    // left blank.
    if (h.samples[0] > 0 && h.samples[RUN_PARTS - 1] > 0)
      std::printf(" %+10.0f", h.mean_kb[RUN_PARTS - 1] - h.mean_kb[0]);
    std::printf("\n");
  }
}

// Writes the raw samples in log order. Slots and engines are numbered from 1 as in the printed
// table, while MemorySample counts them from 0.
bool WriteMemoryLog() {
  FILE* file = std::fopen(Config.memlog_file.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot write %s\n", Config.memlog_file.c_str());
    return false;
  }
  std::fprintf(file, "game,slot,engine,pid,hash_mb,rss_kb,vmsize_kb\n");
  for (const MemorySample& m : MemoryLog)
    std::fprintf(file, "%d,%d,%d,%ld,%d,%ld,%ld\n", m.game, m.slot + 1, m.engine + 1, m.pid,
                 m.hash_mb, m.rss_kb, m.vmsize_kb);
  std::fclose(file);
  return true;
}

// Writes the first count games, so count must not exceed games.size().
bool WritePgn(const std::vector<Game>& games, size_t count) {
  FILE* file = std::fopen(Config.pgn_file.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot write %s\n", Config.pgn_file.c_str());
    return false;
  }
  char date[16];
  time_t t = time(nullptr);
  strftime(date, sizeof(date), "%Y.%m.%d", localtime(&t));
  // Seconds, as PGN expects: 10000 ms with 100 ms increment becomes "10+0.1".
  char control[64];
  // PGN has no notation for a node limit: "-", no clock.
  if (Config.nodes > 0)
    std::snprintf(control, sizeof(control), "-");
  else
    std::snprintf(control, sizeof(control), "%g+%g", Config.time_ms / 1000.0,
                  Config.inc_ms / 1000.0);
  for (size_t i = 0; i < count; i++) {
    const Game& game = games[i];
    const GameState& state = game.state;
    // An aborted game gets PGN's "*" for an unfinished game, whatever its result field holds.
    const char* result = game.aborted ? "*" : ResultText(game.result);
    std::fprintf(file, "[Event \"gamerunner\"]\n[Site \"local\"]\n[Date \"%s\"]\n", date);
    std::fprintf(file, "[Round \"%d\"]\n[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n",
                 game.number, PgnEscape(EngineName(game.players[WHITE].engine)).c_str(),
                 PgnEscape(EngineName(game.players[BLACK].engine)).c_str(), result);
    // A game from the normal start position needs no set-up tags; any other cannot be replayed
    // without them.
    if (game.opening && !game.opening->fen.empty())
      std::fprintf(file, "[SetUp \"1\"]\n[FEN \"%s\"]\n", state.start_fen.c_str());
    std::fprintf(file, "[TimeControl \"%s\"]\n[Termination \"%s\"]\n[PlyCount \"%d\"]\n\n", control,
                 game.termination.c_str(), (int)state.moves.size());
    std::string comment = game.reason;
    if (game.fault != FAULT_NONE) comment += ": " + game.fault_detail;
    // The starting side and move number are passed on because an opening FEN may begin with Black
    // to move or at a later move.
    const std::string text =
        PgnMoveText(state.start_side, state.start_fullmove, state.san, comment, result);
    std::fprintf(file, "%s\n\n", text.c_str());
  }
  std::fclose(file);
  return true;
}

}  // namespace gamerunner
