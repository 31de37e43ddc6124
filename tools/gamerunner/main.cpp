// gamerunner: plays UCI engines against each other under a real clock, checks
// every move with the engine's own board code and reports engine faults
// (illegal or malformed moves, crashes, hangs, time losses).
//
// The runner's parts: process.h (engine processes and the clock), rules.h
// (the game's rules and adjudication), match.h (the match loop), report.h
// (summary, Elo, memory and PGN file) and pgn.h (algebraic notation). Its
// manual is tools/README.md.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamerunner/match.h"
#include "gamerunner/report.h"
#include "uci/uci.h"

namespace {

void OnSignal(int) {
  gamerunner::Interrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace gamerunner;
  InitEngine();
  if (!ParseArguments(argc, argv)) {
    PrintUsage();
    return 2;
  }
  std::vector<Opening> openings;
  if (!Config.openings_file.empty() && !LoadOpenings(Config.openings_file, openings)) return 2;

  signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  std::string extras;
  if (Config.ponder_every == 1) extras += ", ponder";
  if (Config.ponder_every > 1)
    extras += ", ponder in games 1, " + std::to_string(1 + Config.ponder_every) + ", " +
              std::to_string(1 + 2 * Config.ponder_every) + ", ...";
  if (!openings.empty()) extras += ", " + std::to_string(openings.size()) + " openings";
  if (!Config.hash_cycle.empty()) {
    extras += ", Hash";
    for (size_t i = 0; i < Config.hash_cycle.size(); i++)
      extras += (i ? "," : " ") + std::to_string(Config.hash_cycle[i]);
  }
  if (Config.reuse) extras += ", engines reused";
  const std::string limit = Config.nodes > 0 ? std::to_string(Config.nodes) + " nodes a move"
                                             : std::to_string(Config.time_ms) + "+" +
                                                   std::to_string(Config.inc_ms) + " ms";
  std::printf("%s vs %s: %d games, %s%s, concurrency %d\n", EngineName(0).c_str(),
              EngineName(1).c_str(), Config.games, limit.c_str(), extras.c_str(),
              Config.concurrency);
  int64_t began = MonotonicMs();
  std::vector<Game> games((size_t)Config.games);
  bool complete = RunGames(games, openings);
  ReapAllEngines();

  size_t played = 0;
  while (played < games.size() && games[played].finished) played++;
  int counted = 0;
  for (size_t i = 0; i < played; i++) counted += games[i].aborted ? 0 : 1;
  PrintSummary(counted);
  PrintMemorySummary((int)played);
  std::printf("Wall time: %.1f s\n", (MonotonicMs() - began) / 1000.0);
  if (!Config.pgn_file.empty()) WritePgn(games, played);
  if (!Config.memlog_file.empty()) WriteMemoryLog();
  if (!complete) return 2;
  return FaultCount(0) + FaultCount(1) > 0 ? 1 : 0;
}
