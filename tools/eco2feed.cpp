// eco2feed: turns Scid's ECO classification file into a book feed file.
//
//   eco2feed INPUT [OUTPUT]
//
// Every entry of INPUT (lines like  C60 "Ruy Lopez"  1.e4 e5 2.Nf3 Nc6 3.Bb5 *,
// continued over several lines until the "*", "#" comment lines) becomes one
// line of coordinate moves from the start position, e.g. "e2e4 e7e5 g1f3",
// written to OUTPUT or to standard output. The SAN moves are matched against
// the engine's own legal moves. An entry with a word that fits no legal move,
// or more than one, is reported on standard error with its line number and
// the word, and is left out whole: a half line would only repeat the moves of
// a shorter entry and hide the fault. The start-position entry gives no line.
// A summary goes to standard error; the exit status is 0 when the file could
// be read and written, 1 otherwise (skipped entries do not change it).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "san.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: eco2feed INPUT [OUTPUT]\n");
    return 2;
  }
  InitBoardTables();
  InitEvalTables();

  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "eco2feed: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << input.rdbuf();

  FILE* out = stdout;
  if (argc == 3) {
    out = std::fopen(argv[2], "w");
    if (out == nullptr) {
      std::fprintf(stderr, "eco2feed: cannot write %s\n", argv[2]);
      return 1;
    }
  }

  const std::vector<EcoEntry> entries = SplitEcoText(text.str());
  int written = 0, empty = 0, failed = 0;
  for (const EcoEntry& entry : entries) {
    if (!entry.complete) {
      std::fprintf(stderr, "line %d: entry %s has no closing \"*\", skipped\n", entry.line_number,
                   entry.code.c_str());
      failed++;
      continue;
    }
    const SanLine line = ConvertSanLine(entry.moves.c_str());
    if (line.status != SAN_OK) {
      std::fprintf(stderr, "line %d: entry %s \"%s\": move %d \"%s\" %s, skipped\n",
                   entry.line_number, entry.code.c_str(), entry.name.c_str(), line.plies + 1,
                   line.bad_word.c_str(), SanStatusText(line.status));
      failed++;
      continue;
    }
    if (line.plies == 0) {
      empty++;
      continue;
    }
    std::fprintf(out, "%s\n", line.moves.c_str());
    written++;
  }
  const bool write_error = std::ferror(out) != 0;
  if (out != stdout && std::fclose(out) != 0) {
    std::fprintf(stderr, "eco2feed: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(stderr,
               "eco2feed: %d entries read, %d lines written, %d without moves, %d skipped\n",
               (int)entries.size(), written, empty, failed);
  return write_error ? 1 : 0;
}
