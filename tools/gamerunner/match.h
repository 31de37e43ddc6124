// The match: the run's settings from the command line, the games with their
// players, clocks and slots, and the event loop that plays them.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamerunner/process.h"
#include "gamerunner/rules.h"

namespace gamerunner {

struct RunConfig {
  EngineConfig engines[2];
  int games = 2;
  int64_t time_ms = 10000;
  int64_t inc_ms = 100;
  int64_t nodes = 0;           // above 0: every move is "go nodes N", and no clock runs
  int64_t tolerance_ms = 50;   // a move this late is still accepted
  int64_t grace_ms = 3000;     // after the clock is gone, wait this long before calling it a hang
  int64_t startup_ms = 10000;  // limit for "uciok" and "readyok"
  int max_plies = 400;         // a game this long is adjudicated a draw
  int concurrency = 1;
  int ponder_every = 0;  // ponder in games 1, 1 + K, 1 + 2K, ...; 0 for never
  bool reuse = false;    // keep the engine processes of a slot from game to game
  bool verbose = false;
  std::vector<int> hash_cycle;  // Hash in MB for games 1, 2, ... in turn; empty: not set
  std::string openings_file;
  std::string pgn_file;
  std::string memlog_file;
};
extern RunConfig Config;

// A comma-separated list of whole numbers of at least 1 ("1,16,64,8"); no
// empty items. The list is left empty when the text is refused.
bool ParseHashCycle(const std::string& text, std::vector<int>& sizes);

// The Hash size of game number (from 1), 0 when no cycle is given.
int HashForGame(int number, const std::vector<int>& cycle);

// Whether game number (from 1) is played with pondering: every K-th game,
// starting with the first (K = 2: the odd games).
bool PonderInGame(int number, int every);

enum PlayerState {
  WAIT_UCIOK,
  WAIT_READYOK,
  READY,      // idle, between moves
  THINKING,   // searching on its own clock
  PONDERING,  // searching on the opponent's time
  STOPPING,   // told to stop pondering; its bestmove will be dropped
  DRAINING,   // a reused engine finishing the last game's search; its bestmove is dropped
};

struct Player {
  int engine;  // 0 for engine1, 1 for engine2
  ChildEngine child;
  int state;
  int64_t deadline;     // when the awaited answer is overdue; 0 for none
  int64_t clock_start;  // when its clock started running
  bool has_ponder_option;
  bool early_bestmove;      // it ended a ponder search on its own
  std::string ponder_move;  // the move it is pondering on
  // What explains the time of the current move, for a time forfeit:
  const char* clock_reason;  // how its clock was started
  SchedSample engine_at_clock, runner_at_clock;
  int last_info_ms;  // the time of its last "info ... time N" line, -1 for none
};

enum Fault { FAULT_NONE, FAULT_ILLEGAL, FAULT_MALFORMED, FAULT_CRASH, FAULT_HANG, FAULT_TIME };
enum { FAULT_KINDS = 6 };
extern const char* const FAULT_TEXT[];

struct Game {
  int number;  // from 1
  int slot;    // from 0
  bool ponder;
  int hash_mb;  // 0 when the Hash option is left alone
  const Opening* opening;
  Player players[2];  // by colour
  GameState state;
  int64_t clock[2];  // by colour
  bool started;
  bool finished;
  bool aborted;
  int result;  // 1 White won, 0 draw, -1 Black won
  std::string reason;
  std::string termination;  // the PGN Termination tag
  int fault;
  int fault_engine;
  std::string fault_detail;
};

struct EngineStats {
  int wins, draws, losses;
  int faults[FAULT_KINDS];
  int late_moves;                  // over the clock but within the tolerance
  int64_t least_left;              // the least clock left after a move (before the increment)
  bool moved;                      // least_left holds a value
  int early_ponders;               // a bestmove sent while pondering, before ponderhit or stop
  int ponder_hits, ponder_misses;  // ponder searches ended by ponderhit, by stop
};
extern EngineStats Stats[2];

// With --reuse a slot keeps its engine processes between games, by engine
// number; a process that is gone (pid -1) is started afresh for the next game.
struct SlotEngine {
  ChildEngine child;
  bool has_ponder_option = false;
  bool draining = false;  // told to stop a search whose bestmove is still to come
};

struct Slot {
  Game* game = nullptr;  // the game it plays, or none
  SlotEngine engines[2];
};
extern std::vector<Slot> Slots;

// Set by the signal handler of SIGINT and SIGTERM: the run ends early.
extern volatile sig_atomic_t Interrupted;

const std::string& EngineName(int engine);
const char* ResultText(int result);

// Runs every game, at most Config.concurrency at a time, each free slot
// taking the next game. Returns false when interrupted.
bool RunGames(std::vector<Game>& games, const std::vector<Opening>& openings);

void PrintUsage();

// Fills Config from the command line; false (after a message) for bad
// arguments.
bool ParseArguments(int argc, char** argv);

}  // namespace gamerunner
