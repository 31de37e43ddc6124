#include "main/uci.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book.h"
#include "book/learning.h"
#include "eval/evaluate.h"
#include "main/position_commands.h"
#include "options/config.h"
#include "options/diagnostics.h"
#include "options/input.h"
#include "options/options.h"
#include "options/settings.h"
#include "options/text.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/tt.h"

Position GamePosition;

namespace {

// Command words and go tokens are cut to 79 characters; no command or token
// is that long, so a longer word matches nothing.
enum { LINE_SIZE = 4096, WORD_SIZE = 80 };

void UciCommand() {
  std::printf("id name Tarvik 0.17a VQ\n");
  std::printf("id author Orvin Halbek (based on Selvaro by Teodan Marulis)\n");
  AnnounceOptions();
  std::printf("uciok\n");
}

// Reads the limits, turns the clock into a budget and searches the game
// position. Unknown words (searchmoves and its moves, infinite) are skipped.
void GoCommand(const char* text) {
  TimeLimits& tc = TimeControl;
  ResetTimeControl();
  char word[WORD_SIZE], number[WORD_SIZE];
  for (;;) {
    text = NextWord(text, word, WORD_SIZE);
    if (word[0] == 0) break;
    if (std::strcmp(word, "ponder") == 0) {
      Pondering = 1;
      continue;
    }
    int* limit = nullptr;
    if (std::strcmp(word, "wtime") == 0)
      limit = &tc.wtime;
    else if (std::strcmp(word, "btime") == 0)
      limit = &tc.btime;
    else if (std::strcmp(word, "winc") == 0)
      limit = &tc.winc;
    else if (std::strcmp(word, "binc") == 0)
      limit = &tc.binc;
    else if (std::strcmp(word, "movestogo") == 0)
      limit = &tc.movestogo;
    else if (std::strcmp(word, "movetime") == 0)
      limit = &tc.movetime;
    else if (std::strcmp(word, "depth") == 0)
      limit = &tc.depth;
    else if (std::strcmp(word, "nodes") == 0)
      limit = &tc.nodes;
    if (limit == nullptr) continue;
    text = NextWord(text, number, WORD_SIZE);
    *limit = ParseNumber(number);
    // The node limit is announced but does not limit the search. The
    // announcement is a line of its own so that it cannot run into the next
    // protocol line.
    if (limit == &tc.nodes) std::printf("%d node limit\n", tc.nodes);
  }
  ComputeTimeBudget(GamePosition.side_to_move);
  Iterate(GamePosition);
}

}  // namespace

void InitEngine() {
  // 1. Tables and defaults.
  InitBoardTables();
  InitEvalTables();
  SetDefaultSettings();
  SetDefaultSearchParams();
  InitAttackCache();
  ResetTimeControl();
  // 2. User mode and combo lists.
  ReadConfigFile("tarvik.ini");
  // 3. Empty move-ordering tables.
  ClearOrderingTables();
  // 4. Learned scores.
  LoadLearnFile("lrn.dat");
  // 5. Note the clock.
  TimeControl.start_time = ClockMs();
  // 6. - 7. The main book and the guide book.
  LoadMainBook();
  LoadGuideBook("guidebook.txt");
  BookVerificationSearch = VerificationSearch;
  // 8. Input is read byte by byte from its descriptor, so nothing is ever
  // read ahead of the line the search's poll asks for.
  setvbuf(stdin, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  // 9. The initial position.
  SetupFromFen(GamePosition, START_FEN);
  // 10. The transposition table.
  TransResize(TRANS_DEFAULT_MB);
}

bool HandleCommandLine(char* line) {
  char* newline = std::strchr(line, '\n');
  if (newline) *newline = 0;
  ScanCheckOptions(line);
  char command[WORD_SIZE];
  const char* rest = NextWord(line, command, WORD_SIZE);
  if (std::strcmp(command, "uci") == 0) {
    UciCommand();
  } else if (std::strcmp(command, "isready") == 0) {
    std::printf("readyok\n");
  } else if (std::strcmp(command, "setoption") == 0) {
    ParseSetOption(rest);
  } else if (std::strcmp(command, "position") == 0) {
    PositionCommand(GamePosition, rest);
  } else if (std::strcmp(command, "ucinewgame") == 0) {
    ClearOrderingTables();
  } else if (std::strcmp(command, "go") == 0) {
    GoCommand(rest);
  } else if (std::strcmp(command, "step") == 0) {
    StepCommand(GamePosition, rest);
  } else if (std::strcmp(command, "split") == 0) {
    SplitCommand();
  } else if (std::strcmp(command, "feedbook") == 0) {
    FeedBookCommand();
  } else if (std::strcmp(command, "bookdoctor") == 0) {
    BookDoctorCommand(GamePosition);
  } else if (std::strcmp(command, "print") == 0) {
    PrintPosition(GamePosition);
  } else if (std::strcmp(command, "eval") == 0) {
    PrintEvaluation(GamePosition);
  } else if (std::strcmp(command, "quit") == 0) {
    return false;
  }
  return true;
}

int RunCommandLoop() {
  static char line[LINE_SIZE];
  while (ReadInputLine(line, LINE_SIZE)) {
    if (!HandleCommandLine(line)) return 0;
  }
  return 0;
}
