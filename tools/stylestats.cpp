// stylestats: what a player would notice about a style, from the games of a
// match, with 95% intervals and the difference from a reference run.
//
//   stylestats [--skip N] [--markdown] NAME FILE [NAME FILE]...
//
// Each NAME FILE pair is one run: the games of FILE (PGN, as gamerunner
// writes it) in which NAME is White or Black, seen from NAME's side. The
// first pair is the reference (normally the default style against itself);
// every later run is compared with it. The first N plies of every game (the
// opening line both sides were given; default 10) are left out of every count
// except the game length.
//
// Measures, per game: length in moves; decisive or not; the side's checks,
// captures and f-, g- and h-pawn pushes (moves that capture nothing); whether
// the side was behind by a minor piece or more (pawn 1, knight and bishop 3,
// rook 5, queen 9) for 4 plies in a row and still drew or won; the side's
// mobility, its legal moves averaged over its turns. A difference whose 95%
// interval leaves out 0 is marked with "*".
//
// Exit status 0; 1 when a file cannot be read or a game holds a move that is
// no legal move (the game is reported and left out); 2 for bad arguments.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamestats.h"

namespace {

enum {
  M_LENGTH,
  M_DECISIVE,
  M_CHECKS,
  M_CAPTURES,
  M_PUSHES,
  M_GAVE,
  M_MOBILITY,
  MEASURES,
};

const char* const TITLES[MEASURES] = {
    "length (moves)",  "decisive (%)",      "checks",   "captures",
    "f-h pawn pushes", "gave material (%)", "mobility",
};

struct Run {
  std::string name, file;
  int games = 0;
  double points = 0;
  std::vector<double> values[MEASURES];
  Estimate estimate[MEASURES];
};

// Adds the games of the run's file; false when the file cannot be read or
// holds a broken game.
bool CollectRun(Run& run, int skip) {
  std::vector<PlayerGame> games;
  const bool ok = GamesOfPlayer("stylestats", run.file, run.name, games);
  for (const PlayerGame& g : games) {
    const SideCounts c = CountSide(g.game, g.colour, skip);
    if (c.result < 0) continue;  // unfinished
    run.games++;
    run.points += c.result;
    run.values[M_LENGTH].push_back(c.plies / 2.0);
    run.values[M_DECISIVE].push_back(c.result != 0.5 ? 100.0 : 0.0);
    run.values[M_CHECKS].push_back(c.checks);
    run.values[M_CAPTURES].push_back(c.captures);
    run.values[M_PUSHES].push_back(c.kingside_pushes);
    run.values[M_GAVE].push_back(c.gave_material ? 100.0 : 0.0);
    if (c.turns > 0) run.values[M_MOBILITY].push_back((double)c.mobility_sum / c.turns);
  }
  for (int m = 0; m < MEASURES; m++) run.estimate[m] = EstimateMean(run.values[m]);
  return ok;
}

std::string ScoreText(const Run& run) {
  char text[64];
  if (run.games == 0) return "-";
  const double score = run.points / run.games;
  if (score <= 0 || score >= 1)
    std::snprintf(text, sizeof(text), "%.1f%%", 100 * score);
  else
    std::snprintf(text, sizeof(text), "%.1f%% (%+.0f)", 100 * score,
                  -400 * std::log10(1 / score - 1));
  return text;
}

std::string Cell(const Estimate& e, bool sign) {
  char text[64];
  std::snprintf(text, sizeof(text), sign ? "%+.2f ± %.2f" : "%.2f ± %.2f", e.mean, e.margin);
  return text;
}

bool Significant(const Estimate& d) {
  return std::fabs(d.mean) > d.margin;
}

void PrintPlain(const std::vector<Run>& runs) {
  const Run& base = runs[0];
  for (size_t r = 0; r < runs.size(); r++) {
    const Run& run = runs[r];
    std::printf("%s (%s): %d games, score %s\n", run.name.c_str(), run.file.c_str(), run.games,
                ScoreText(run).c_str());
    for (int m = 0; m < MEASURES; m++) {
      std::printf("  %-20s %18s", TITLES[m], Cell(run.estimate[m], false).c_str());
      if (r > 0) {
        const Estimate d = Difference(run.estimate[m], base.estimate[m]);
        std::printf("   vs %s %18s %s", base.name.c_str(), Cell(d, true).c_str(),
                    Significant(d) ? "*" : "");
      }
      std::printf("\n");
    }
  }
}

void PrintMarkdown(const std::vector<Run>& runs) {
  std::printf("| Style | Games | Score |");
  for (int m = 0; m < MEASURES; m++) std::printf(" %s |", TITLES[m]);
  std::printf("\n|---|---|---|");
  for (int m = 0; m < MEASURES; m++) std::printf("---|");
  std::printf("\n");
  for (const Run& run : runs) {
    std::printf("| %s | %d | %s |", run.name.c_str(), run.games, ScoreText(run).c_str());
    for (int m = 0; m < MEASURES; m++) std::printf(" %s |", Cell(run.estimate[m], false).c_str());
    std::printf("\n");
  }
  if (runs.size() < 2) return;
  std::printf("\n| Difference from %s |", runs[0].name.c_str());
  for (int m = 0; m < MEASURES; m++) std::printf(" %s |", TITLES[m]);
  std::printf("\n|---|");
  for (int m = 0; m < MEASURES; m++) std::printf("---|");
  std::printf("\n");
  for (size_t r = 1; r < runs.size(); r++) {
    std::printf("| %s |", runs[r].name.c_str());
    for (int m = 0; m < MEASURES; m++) {
      const Estimate d = Difference(runs[r].estimate[m], runs[0].estimate[m]);
      std::printf(" %s%s |", Cell(d, true).c_str(), Significant(d) ? " *" : "");
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  ToolArguments args;
  if (!ParseToolArguments(argc, argv, args)) {
    std::fprintf(stderr, "usage: stylestats [--skip N] [--markdown] NAME FILE [NAME FILE]...\n");
    return 2;
  }
  InitReplayTables();
  std::vector<Run> runs(args.names.size());
  bool ok = true;
  for (size_t r = 0; r < runs.size(); r++) {
    runs[r].name = args.names[r];
    runs[r].file = args.files[r];
    ok &= CollectRun(runs[r], args.skip);
  }
  if (args.markdown)
    PrintMarkdown(runs);
  else
    PrintPlain(runs);
  return ok ? 0 : 1;
}
