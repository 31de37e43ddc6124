// matethreat: how often a player walks into a mate in one, from its games.
//
//   matethreat [--skip N] [--markdown] NAME FILE [NAME FILE]...
//
// Each NAME FILE pair is one row: the games of FILE (PGN, as gamerunner
// writes it) in which NAME plays, from ply N on (default 10, after the given
// opening line). A turn of NAME's counts when at least one of its legal moves
// leaves the opponent a mate in one and at least one does not (a turn where
// every move allows mate is listed apart as unavoidable). Every mate in one
// is found by trying every reply, so each is one the full engine sees. For
// those turns the table gives the share where the move played allowed the
// mate, with its 95% interval, and the share a random legal move would have
// allowed; then the same for the turns where the opponent already threatened
// mate in one (it would mate if NAME could pass), the ones a player calls
// "seeing the threat".
//
// Exit status 0; 1 when a file cannot be read or a game holds a move that is
// no legal move (reported and left out); 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamestats.h"

namespace {

struct Row {
  std::string name, file;
  int games = 0;
  MateDanger danger;
};

bool CollectRow(Row& row, int skip) {
  std::vector<PlayerGame> games;
  const bool ok = GamesOfPlayer("matethreat", row.file, row.name, games);
  for (const PlayerGame& g : games) {
    row.games++;
    CountMateDanger(g.game, g.colour, skip, row.danger);
  }
  return ok;
}

std::string ShareText(int k, int n) {
  if (n == 0) return "-";
  const Share s = EstimateShare(k, n);
  char text[64];
  std::snprintf(text, sizeof(text), "%.1f%% (%.1f-%.1f; %d of %d)", 100 * s.share, 100 * s.low,
                100 * s.high, k, n);
  return text;
}

std::string MeanText(double sum, int n) {
  if (n == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f%%", 100 * sum / n);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  ToolArguments args;
  if (!ParseToolArguments(argc, argv, args)) {
    std::fprintf(stderr, "usage: matethreat [--skip N] [--markdown] NAME FILE [NAME FILE]...\n");
    return 2;
  }
  InitReplayTables();
  std::vector<Row> rows(args.names.size());
  bool ok = true;
  for (size_t r = 0; r < rows.size(); r++) {
    rows[r].name = args.names[r];
    rows[r].file = args.files[r];
    ok &= CollectRow(rows[r], args.skip);
  }
  const bool markdown = args.markdown;

  if (markdown) {
    std::printf(
        "| Player | Games | Turns where a move allows mate in one | Move played allowed it | "
        "Random move would | Turns under a mate threat | Move played allowed mate | Random move "
        "would | Unavoidable |\n|---|---|---|---|---|---|---|---|---|\n");
  }
  for (const Row& row : rows) {
    const MateDanger& d = row.danger;
    const std::string all = ShareText(d.allowed, d.positions);
    const std::string threat = ShareText(d.threatened_allowed, d.threatened);
    const std::string all_random = MeanText(d.unsafe_share, d.positions);
    const std::string threat_random = MeanText(d.threatened_unsafe_share, d.threatened);
    if (markdown) {
      std::printf("| %s | %d | %d | %s | %s | %d | %s | %s | %d |\n", row.name.c_str(), row.games,
                  d.positions, all.c_str(), all_random.c_str(), d.threatened, threat.c_str(),
                  threat_random.c_str(), d.unavoidable);
    } else {
      std::printf("%s (%s): %d games\n", row.name.c_str(), row.file.c_str(), row.games);
      std::printf(
          "  turns where some move allows mate in one: %d, move played allowed it: %s, "
          "a random move would: %s\n",
          d.positions, all.c_str(), all_random.c_str());
      std::printf(
          "  of them under a mate-in-one threat: %d, move played allowed mate: %s, "
          "a random move would: %s\n",
          d.threatened, threat.c_str(), threat_random.c_str());
      std::printf("  turns where every move allows mate: %d\n", d.unavoidable);
    }
  }
  return ok ? 0 : 1;
}
