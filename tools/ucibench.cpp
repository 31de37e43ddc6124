// Times a UCI engine the way an interface drives it: the options are set and
// "isready" is timed (a Hash resize shows there), then each position gets
// "ucinewgame" (timed as well, since it may clear the table), "position" and
// one "go" command, timed from the command to "bestmove". Any UCI engine
// will do, so that tarvik and another engine can be measured in one run.
//
// Usage: ucibench --engine PATH [--name NAME] [--cwd DIR] [--opt NAME=VALUE]...
//                 --fens FILE [--go "movetime 1000"] [--timeout-ms N]
//
// FILE holds one FEN a line (blank lines and lines from '#' are skipped). A
// line may end in "; mate N" (a mate-finding suite): the position counts as
// solved when the engine's last score is a mate in N moves or fewer.
// Prints a line per position and a summary:
//   pos 3 wall_ms 1001 newgame_ms 0 depth 12 nodes 2999123 nps 2996127 bestmove e2e4
//       score cp 31 [solved 1]
//   summary NAME ready_ms 12 positions 10 max_wall_ms 1003 mean_wall_ms 1001
//           max_newgame_ms 1 nodes 29991230 nps 2996127 max_depth 14 min_depth 11
//           [solved 7 of 10]
// nodes are those of the last info line that gave a count, and nps is that
// count over the search time the same line gave ("time"), summed over the
// positions in the summary: the engine's own clock at its own count. Some
// engines report the count at the end of the search, others only when an
// iteration ends, long before a movetime runs out; the count over the wall
// time to "bestmove" would credit the latter with the nodes of the finished
// iterations only. A line with no time falls back to the wall time. Exits 1
// when the engine fails or is late past the timeout.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamerunner/process.h"

namespace {

using gamerunner::ChildEngine;
using gamerunner::MonotonicMs;

struct Settings {
  gamerunner::EngineConfig engine;
  std::string fens_path;
  std::string go = "movetime 1000";
  int timeout_ms = 60000;
};

void Usage() {
  std::fprintf(stderr,
               "usage: ucibench --engine PATH [--name NAME] [--cwd DIR] [--opt NAME=VALUE]...\n"
               "                --fens FILE [--go \"movetime 1000\"] [--timeout-ms N]\n");
  std::exit(2);
}

Settings ParseArguments(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage();
    const std::string value = argv[++i];
    if (arg == "--engine")
      s.engine.path = value;
    else if (arg == "--name")
      s.engine.name = value;
    else if (arg == "--cwd")
      s.engine.cwd = value;
    else if (arg == "--opt")
      s.engine.options.push_back(value);
    else if (arg == "--fens")
      s.fens_path = value;
    else if (arg == "--go")
      s.go = value;
    else if (arg == "--timeout-ms")
      s.timeout_ms = std::atoi(value.c_str());
    else
      Usage();
  }
  if (s.engine.path.empty() || s.fens_path.empty()) Usage();
  s.engine.path = gamerunner::ResolveEnginePath(s.engine.path);
  if (s.engine.path.empty()) {
    std::fprintf(stderr, "ucibench: no such engine program\n");
    std::exit(2);
  }
  if (s.engine.name.empty()) s.engine.name = s.engine.path;
  return s;
}

// A position of the file, and the mate it should find (0: none asked).
struct Case {
  std::string fen;
  int mate = 0;
};

std::vector<Case> ReadFens(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "ucibench: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    Case c;
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) {
      std::sscanf(line.c_str() + semicolon + 1, " mate %d", &c.mate);
      line.erase(semicolon);
    }
    const size_t end = line.find_last_not_of(" \t\r");
    c.fen = line.substr(start, end - start + 1);
    cases.push_back(c);
  }
  return cases;
}

// The engine and the lines it has written but that were not yet asked for.
struct Engine {
  ChildEngine child;
  std::vector<std::string> lines;
  size_t next = 0;
  bool eof = false;
};

void Fail(const std::string& why) {
  std::fprintf(stderr, "ucibench: %s\n", why.c_str());
  gamerunner::ReapAllEngines();
  std::exit(1);
}

void Send(Engine& e, const std::string& line) {
  if (gamerunner::WriteToEngine(e.child, line) != 0) Fail("the engine stopped reading");
}

// The next line from the engine; fails past the deadline.
std::string NextLine(Engine& e, int64_t deadline) {
  while (e.next == e.lines.size()) {
    e.lines.clear();
    e.next = 0;
    if (e.eof) Fail("the engine closed its output");
    const int64_t left = deadline - MonotonicMs();
    if (left <= 0) Fail("no answer in time");
    pollfd fd = {e.child.from_fd, POLLIN, 0};
    poll(&fd, 1, (int)left);
    gamerunner::ReadFromEngine(e.child, e.lines, e.eof);
  }
  return e.lines[e.next++];
}

// What the info lines of a search said last: depth, nodes, the time of the
// line that gave the nodes (-1 when it gave none) and the score ("cp" or
// "mate" and its value).
struct InfoFields {
  int64_t depth = 0, nodes = 0, nodes_time = -1;
  std::string score_kind;
  int score = 0;
};

// Reads until a line that is word or starts with "word "; returns it.
std::string WaitFor(Engine& e, const std::string& word, int timeout_ms, InfoFields* info) {
  const int64_t deadline = MonotonicMs() + timeout_ms;
  for (;;) {
    const std::string line = NextLine(e, deadline);
    if (line == word || line.compare(0, word.size() + 1, word + " ") == 0) return line;
    if (info == nullptr || line.compare(0, 5, "info ") != 0) continue;
    // The last depth, node count and score any info line gave (a bound is
    // not the score).
    std::istringstream words(line);
    std::string w;
    int64_t time = -1;
    bool gave_nodes = false;
    while (words >> w) {
      if (w == "depth") words >> info->depth;
      if (w == "time") words >> time;
      if (w == "nodes") {
        words >> info->nodes;
        gave_nodes = true;
      }
      if (w == "score" && line.find("bound") == std::string::npos)
        words >> info->score_kind >> info->score;
      if (w == "string" || w == "pv") break;
    }
    if (gave_nodes) info->nodes_time = time;
  }
}

std::string SetOptionLine(const std::string& option) {
  const size_t eq = option.find('=');
  if (eq == std::string::npos) return "setoption name " + option;
  return "setoption name " + option.substr(0, eq) + " value " + option.substr(eq + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = ParseArguments(argc, argv);
  const std::vector<Case> fens = ReadFens(s.fens_path);
  if (fens.empty()) Fail("no positions in " + s.fens_path);

  Engine e;
  if (!gamerunner::SpawnEngine(s.engine, e.child)) Fail("cannot start " + s.engine.path);
  Send(e, "uci");
  WaitFor(e, "uciok", s.timeout_ms, nullptr);
  Send(e, "isready");
  WaitFor(e, "readyok", s.timeout_ms, nullptr);

  const int64_t options_start = MonotonicMs();
  for (const std::string& option : s.engine.options) Send(e, SetOptionLine(option));
  Send(e, "isready");
  WaitFor(e, "readyok", s.timeout_ms, nullptr);
  const int64_t ready_ms = MonotonicMs() - options_start;
  std::printf("ready_ms %lld\n", (long long)ready_ms);

  int64_t total_wall = 0, total_nodes = 0, total_time = 0, max_wall = 0, max_newgame = 0;
  int64_t max_depth = 0, min_depth = 1 << 30;
  int asked = 0, solved = 0;
  for (size_t i = 0; i < fens.size(); i++) {
    const int64_t newgame_start = MonotonicMs();
    Send(e, "ucinewgame");
    Send(e, "isready");
    WaitFor(e, "readyok", s.timeout_ms, nullptr);
    const int64_t newgame_ms = MonotonicMs() - newgame_start;
    Send(e, "position fen " + fens[i].fen);
    InfoFields info;
    const int64_t go_start = MonotonicMs();
    Send(e, "go " + s.go);
    const std::string best = WaitFor(e, "bestmove", s.timeout_ms, &info);
    const int64_t wall = MonotonicMs() - go_start;
    const int64_t time = info.nodes_time >= 0 ? info.nodes_time : wall;
    const int64_t nps = time > 0 ? info.nodes * 1000 / time : 0;
    std::istringstream words(best);
    std::string word, move;
    words >> word >> move;
    std::printf("pos %zu wall_ms %lld newgame_ms %lld depth %lld nodes %lld nps %lld bestmove %s",
                i + 1, (long long)wall, (long long)newgame_ms, (long long)info.depth,
                (long long)info.nodes, (long long)nps, move.c_str());
    if (!info.score_kind.empty()) std::printf(" score %s %d", info.score_kind.c_str(), info.score);
    if (fens[i].mate > 0) {
      const bool found = info.score_kind == "mate" && info.score > 0 && info.score <= fens[i].mate;
      asked++;
      solved += found;
      std::printf(" solved %d", found ? 1 : 0);
    }
    std::printf("\n");
    std::fflush(stdout);
    total_wall += wall;
    total_nodes += info.nodes;
    total_time += time;
    if (wall > max_wall) max_wall = wall;
    if (newgame_ms > max_newgame) max_newgame = newgame_ms;
    if (info.depth > max_depth) max_depth = info.depth;
    if (info.depth < min_depth) min_depth = info.depth;
  }
  Send(e, "quit");
  gamerunner::ReleaseEngine(e.child, MonotonicMs() + 5000);
  gamerunner::ReapAllEngines();

  const int64_t n = (int64_t)fens.size();
  std::printf(
      "summary %s ready_ms %lld positions %lld max_wall_ms %lld mean_wall_ms %lld "
      "max_newgame_ms %lld nodes %lld nps %lld max_depth %lld min_depth %lld",
      s.engine.name.c_str(), (long long)ready_ms, (long long)n, (long long)max_wall,
      (long long)(total_wall / n), (long long)max_newgame, (long long)total_nodes,
      (long long)(total_time > 0 ? total_nodes * 1000 / total_time : 0), (long long)max_depth,
      (long long)min_depth);
  if (asked > 0) std::printf(" solved %d of %d", solved, asked);
  std::printf("\n");
  return 0;
}
