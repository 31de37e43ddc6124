// Exact node counts of tarvik's one-thread search, run in-process: for each
// position, a fresh table and ordering tables, then "go depth DEPTH" at
// MultiPV LINES. Prints a line per position and a summary:
//   pos 3 nodes 123456 ms 40
//   summary positions 24 nodes 2962964 ms 960
// (A UCI interface sees only the nodes of the last line the engine prints,
// which at one line is the last new best move, not the end of the search.)
//
// Usage: searchnodes --fens FILE --depth DEPTH [--multipv LINES] [--hash MB]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "board/position.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "uci/bench.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
  const char* fens = nullptr;
  int depth = 0, lines = 1, hash = 64;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--fens") == 0)
      fens = argv[i + 1];
    else if (std::strcmp(argv[i], "--depth") == 0)
      depth = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--multipv") == 0)
      lines = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--hash") == 0)
      hash = std::atoi(argv[i + 1]);
  }
  if (fens == nullptr || depth < 1 || argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: searchnodes --fens FILE --depth DEPTH [--multipv LINES] [--hash MB]\n");
    return 2;
  }
  std::ifstream in(fens);
  if (!in) {
    std::fprintf(stderr, "searchnodes: cannot read %s\n", fens);
    return 1;
  }
  InitEngine();
  SearchReporting = 0;
  SearchReadsInput = 0;
  Options.multipv = lines;
  TransResize(hash);
  std::string fen;
  int count = 0;
  unsigned long long total = 0;
  long long total_ms = 0;
  while (std::getline(in, fen)) {
    const size_t mark = fen.find(';');
    if (mark != std::string::npos) fen.erase(mark);
    if (fen.empty() || fen[0] == '#') continue;
    Position pos;
    if (!SetupFromFen(pos, fen.c_str())) {
      std::fprintf(stderr, "searchnodes: bad FEN %s\n", fen.c_str());
      return 1;
    }
    long long microseconds = 0;
    const unsigned long long nodes = SearchFromCleared(pos, depth, &microseconds);
    const long long ms = microseconds / 1000;
    std::printf("pos %d nodes %llu ms %lld\n", ++count, nodes, ms);
    total += nodes;
    total_ms += ms;
  }
  std::printf("summary positions %d nodes %llu ms %lld\n", count, total, total_ms);
  return 0;
}
