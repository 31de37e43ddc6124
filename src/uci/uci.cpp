#include "uci/uci.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "io/input.h"
#include "io/text.h"
#include "search/learning.h"
#include "search/report.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "uci/bench.h"
#include "uci/config.h"
#include "uci/diagnostics.h"
#include "uci/options.h"
#include "uci/position_commands.h"

Position GamePosition;

namespace {

// Command words and go tokens are cut to 79 characters; no command or token
// is that long, so a longer word matches nothing.
enum { WORD_SIZE = 80 };

void UciCommand() {
  std::printf("id name Tarvik 0.17a VQ\n");
  std::printf("id author Orvin Halbek (based on Selvaro by Teodan Marulis)\n");
  AnnounceOptions();
  std::printf("uciok\n");
}

// The legal move of the position written as text, or 0.
Move LegalMoveFromText(Position& pos, const char* text) {
  Move moves[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, moves);
  char written[8];
  for (int i = 0; i < count; i++) {
    MoveToText(pos, moves[i], written);
    if (std::strcmp(written, text) == 0) return moves[i];
    // In Chess960 a castling king's two-square move names its castling too,
    // as position's move list reads it.
    if (MoveKind(moves[i]) == MOVE_CASTLE && pos.chess960 && TextToMove(pos, text) == moves[i]) {
      MoveToText(moves[i], written);
      if (std::strcmp(written, text) == 0) return moves[i];
    }
  }
  return 0;
}

// Adds the move to the root list of "searchmoves" unless it is there already.
void AddSearchMove(TimeLimits& tc, Move move) {
  for (int i = 0; i < tc.search_move_count; i++)
    if (tc.search_moves[i] == move) return;
  if (tc.search_move_count < MAX_MOVES) tc.search_moves[tc.search_move_count++] = move;
}

// Reads the limits, turns the clock into a budget and searches the game
// position. Unknown words are skipped. "searchmoves" takes the legal moves
// that follow it; the first word that is none ends the list and is read as
// a token again.
// One go command: the opening book answers first, unless Analyse is on or
// the command asks for analysis (infinite) or names the root moves itself;
// otherwise the search. The ordering tables are aged and the clock started
// before the book is asked, since its verification searches use them.
void PlayGo(Position& pos) {
  const TimeLimits& tc = TimeControl;
  StartSearch();
  bool stopped_in_book = false;
  if (!Options.analyse && !tc.infinite && tc.search_move_count == 0) {
    Move book_move = ProbeBook(pos);
    if (book_move != 0 && IsLegalMove(pos, book_move)) {
      // During a ponder search a book move waits for the interface first.
      if (Pondering) WaitWhilePondering();
      // The score shown with a book move is the static evaluation: no search
      // ran, and the interface may want a score with every move.
      AssignSidePercentages(pos.side_to_move);
      ReportBookMove(pos, book_move, Evaluate(pos, -SCORE_INFINITE, SCORE_INFINITE));
      return;
    }
    // A "stop" during the book's verification searches still gets a move.
    stopped_in_book = SearchAborted();
    AbortSearch = 0;
  }
  SearchRoot(pos, stopped_in_book);
}

// perft N (and go perft N): the game position's tree counted to depth N.
void PerftAtPrompt(const char* text) {
  char number[WORD_SIZE];
  NextWord(text, number, WORD_SIZE);
  const int depth = ParseNumber(number);
  if (depth < 1 || depth > MAX_PERFT_DEPTH) {
    std::printf("info string perft needs a depth from 1 to %d\n", MAX_PERFT_DEPTH);
    return;
  }
  PrintPerft(GamePosition, depth);
}

// bench [DEPTH] at the prompt, as on the command line.
void BenchAtPrompt(const char* text) {
  char number[WORD_SIZE];
  NextWord(text, number, WORD_SIZE);
  const int depth = number[0] != 0 ? ParseNumber(number) : DEFAULT_BENCH_DEPTH;
  if (depth < 1 || depth > MAX_PLY) {
    std::printf("info string bench needs a depth from 1 to %d\n", MAX_PLY);
    return;
  }
  RunBench(depth);
}

void HelpCommand() {
  char folder[1024];
  if (getcwd(folder, sizeof folder) == nullptr) std::snprintf(folder, sizeof folder, "?");
  if (Options.user_mode == USER_NORMAL)
    std::printf("Tarvik is in normal mode: %s/tarvik.ini says so.\n", folder);
  else if (Options.config_read)
    std::printf("Tarvik is in power mode: %s/tarvik.ini says so.\n", folder);
  else
    std::printf(
        "Tarvik is in power mode: there is no tarvik.ini in %s\n"
        "(start it with --data-dir /path/to/tarvik/data for its levels, styles and books).\n",
        folder);
  std::printf(
      "Commands:\n"
      "  uci                       the engine's name and options, then uciok\n"
      "  isready                   readyok once the engine is ready\n"
      "  setoption name N value V  sets an option (the list after uci)\n"
      "  ucinewgame                a new game follows\n"
      "  position startpos|fen F [moves M...]  the position to search\n"
      "  go [wtime T btime T winc I binc I movestogo N movetime T depth D nodes N\n"
      "     infinite ponder searchmoves M...]  searches and answers bestmove\n"
      "  go perft N, perft N       counts the position's moves to depth N\n"
      "  stop, ponderhit           end a search, or its pondering\n"
      "  step M...                 plays moves from the current position\n"
      "  d                         the board, its FEN and its key\n"
      "  print                     the board and its keys checked\n"
      "  eval                      the static evaluation\n"
      "  bench [D]                 the speed test (depth D, default 9)\n"
      "  split, feedbook, bookdoctor  book building (see the README)\n"
      "  help                      this text\n"
      "  quit                      ends the program\n");
}

void GoCommand(const char* text) {
  TimeLimits& tc = TimeControl;
  ResetTimeControl();
  char word[WORD_SIZE], number[WORD_SIZE];
  text = NextWord(text, word, WORD_SIZE);
  if (std::strcmp(word, "perft") == 0) {
    PerftAtPrompt(text);
    return;
  }
  while (word[0] != 0) {
    if (std::strcmp(word, "searchmoves") == 0) {
      for (;;) {
        text = NextWord(text, word, WORD_SIZE);
        const Move move = word[0] != 0 ? LegalMoveFromText(GamePosition, word) : 0;
        if (move == 0) break;
        AddSearchMove(tc, move);
      }
      continue;
    }
    int* limit = nullptr;
    if (std::strcmp(word, "ponder") == 0) {
      Pondering = 1;
    } else if (std::strcmp(word, "infinite") == 0) {
      tc.infinite = 1;
    } else if (std::strcmp(word, "wtime") == 0) {
      limit = &tc.wtime;
      tc.wtime_given = 1;
    } else if (std::strcmp(word, "btime") == 0) {
      limit = &tc.btime;
      tc.btime_given = 1;
    } else if (std::strcmp(word, "winc") == 0) {
      limit = &tc.winc;
    } else if (std::strcmp(word, "binc") == 0) {
      limit = &tc.binc;
    } else if (std::strcmp(word, "movestogo") == 0) {
      limit = &tc.movestogo;
    } else if (std::strcmp(word, "movetime") == 0) {
      limit = &tc.movetime;
    } else if (std::strcmp(word, "depth") == 0) {
      limit = &tc.depth;
    } else if (std::strcmp(word, "nodes") == 0) {
      limit = &tc.nodes;
      tc.nodes_given = 1;
    }
    if (limit != nullptr) {
      text = NextWord(text, number, WORD_SIZE);
      *limit = ParseNumber(number);
      if (limit == &tc.nodes) std::printf("info string %d node limit\n", tc.nodes);
    }
    text = NextWord(text, word, WORD_SIZE);
  }
  ComputeTimeBudget(GamePosition.side_to_move);
  PlayGo(GamePosition);
}

}  // namespace

void InitEngine() {
  // 1. Tables and defaults.
  InitBoardTables();
  InitEvalTables();
  SetDefaultSettings();
  SetDefaultSearchParams();
  ResetTimeControl();
  // 2. User mode and combo lists.
  ReadConfigFile("tarvik.ini");
  // 3. The searchers' records, with empty move-ordering tables.
  ResetSearchers();
  // 4. Learned scores.
  LoadLearnFile("lrn.dat");
  // 5. Note the clock.
  TimeControl.start_time = ClockMs();
  // 6. - 7. The main book and the guide book.
  LoadMainBook();
  LoadGuideBook("guidebook.txt");
  BookVerificationSearch = VerificationSearch;
  // 8. Input goes through the line reader of io/input.h, whose
  // readiness test sees the lines it has already taken from the descriptor;
  // the C library's stdin buffer is never used.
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
    // A piece value (or a style that sets one) changes what the game
    // position's material and piece-square sums must hold.
    RecountPieceSums(GamePosition);
  } else if (std::strcmp(command, "position") == 0) {
    PositionCommand(GamePosition, rest);
  } else if (std::strcmp(command, "ucinewgame") == 0) {
    ClearAllOrderingTables();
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
  } else if (std::strcmp(command, "d") == 0) {
    PrintPositionDetails(GamePosition);
  } else if (std::strcmp(command, "eval") == 0) {
    PrintEvaluation(GamePosition);
  } else if (std::strcmp(command, "bench") == 0) {
    BenchAtPrompt(rest);
  } else if (std::strcmp(command, "perft") == 0) {
    PerftAtPrompt(rest);
  } else if (std::strcmp(command, "help") == 0) {
    HelpCommand();
  } else if (std::strcmp(command, "quit") == 0) {
    return false;
  } else if (command[0] != 0 && std::strcmp(command, "stop") != 0 &&
             std::strcmp(command, "ponderhit") != 0 && std::strcmp(command, "debug") != 0 &&
             std::strcmp(command, "register") != 0) {
    // stop and ponderhit with no search running, debug and register are
    // UCI commands with nothing to do here; anything else is a typo.
    std::printf("info string unknown command: %s\n", command);
  }
  return true;
}

int RunCommandLoop() {
  while (char* line = ReadCommandLine()) {
    if (!HandleCommandLine(line)) return 0;
  }
  return 0;
}
