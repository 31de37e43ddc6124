// One thread runs an event loop over the pipes of all engine processes, so
// several games can run at once without any locking. Each of the concurrent
// games runs in a slot; normally a game starts two fresh engine processes and
// ends them, with --reuse the slot keeps its two processes from game to game,
// as a GUI does, and records their memory after every game.
#include "gamerunner/match.h"

#include <errno.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamerunner/report.h"
#include "gamerunner/text.h"

namespace gamerunner {

// The settings of the whole run: ParseArguments fills them once, and the match loop and its
// helpers read them afterwards.
RunConfig Config;
// Looked up by fault code, so the entries must keep the order of the FAULT_ constants; FaultGame
// also builds the game's reason from them.
const char* const FAULT_TEXT[] = {"",      "illegal move", "malformed bestmove",
                                  "crash", "hang",         "time forfeit"};
// Counted per engine, not per colour, because the two engines swap colours from game to game.
EngineStats Stats[2];
// One entry per concurrent game, sized at the start of RunGames. A slot points at its current game
// and, between games with --reuse, holds that game's engine processes.
std::vector<Slot> Slots;
// Written by the signal handler and read by the main loop, hence the volatile sig_atomic_t:
// nothing else may be done in the handler, and RunGames does the actual winding up.
volatile sig_atomic_t Interrupted = 0;

// Reads comma-separated sizes, each from 1 to 1048576. "1,16,64" gives {1, 16, 64}; one bad item
// rejects the whole text and leaves sizes empty, so a caller never sees half a list.
bool ParseHashCycle(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    int64_t value = 0;
    if (!ParseCount(item, value) || value < 1 || value > 1048576) {
      sizes.clear();
      return false;
    }
    sizes.push_back((int)value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Games count from 1 and the list repeats: with {1, 16, 64, 8}, game 4 gets 8 and game 5 gets (5 -
// 1) % 4 = 0, so 1 again. An empty list gives 0, on which BeginNewGame sends no Hash option.
int HashForGame(int number, const std::vector<int>& cycle) {
  return cycle.empty() ? 0 : cycle[(size_t)(number - 1) % cycle.size()];
}

// With every = 3 this picks games 1, 4, 7 and so on; with 1 it picks each game, and 0 turns
// pondering off. The test for 0 must come first, as it guards the division.
bool PonderInGame(int number, int every) {
  return every > 0 && (number - 1) % every == 0;
}

const std::string& EngineName(int engine) {
  return Config.engines[engine].name;
}

// Takes the result from White's side: positive for a White win, negative for a Black win, 0 for a
// draw.
const char* ResultText(int result) {
  return result > 0 ? "1-0" : result < 0 ? "0-1" : "1/2-1/2";
}

namespace {

// Goes to stderr, so the protocol log can be separated from the results that are printed on
// stdout.
void LogLine(const Game& game, int colour, const char* direction, const std::string& line) {
  if (Config.verbose)
    std::fprintf(stderr, "[game %d %s %s] %s %s\n", game.number, colour == WHITE ? "w" : "b",
                 EngineName(game.players[colour].engine).c_str(), direction, line.c_str());
}

// An interrupted game carries result 0 but shows "*", the sign for an unfinished game, so that it
// isn't mistaken for a draw.
void PrintGameLine(const Game& game) {
  std::printf("Game %d: %s - %s  %s  %s  (%d plies)\n", game.number,
              EngineName(game.players[WHITE].engine).c_str(),
              EngineName(game.players[BLACK].engine).c_str(),
              game.aborted ? "*" : ResultText(game.result), game.reason.c_str(),
              (int)game.state.moves.size());
  if (game.fault != FAULT_NONE)
    std::printf("  fault: %s %s: %s\n", EngineName(game.fault_engine).c_str(),
                FAULT_TEXT[game.fault], game.fault_detail.c_str());
}

// Hands a sound engine back to its slot for the next game and records its
// memory. A search still running is stopped; its bestmove is awaited before
// the next game's commands, since lines sent during a search may be lost.
void KeepEngine(Game& game, int colour) {
  Player& player = game.players[colour];
  SlotEngine& kept = Slots[(size_t)game.slot].engines[player.engine];
  // In these two states a stop has already been sent and its bestmove is still to come, so no
  // second stop is needed, only the note that an answer is owed.
  kept.draining = player.state == STOPPING || player.state == DRAINING;
  // An engine whose ponder search has already given its bestmove owes nothing more. Marking it as
  // draining would make the next game wait for a line that never comes.
  if (player.state == THINKING || (player.state == PONDERING && !player.early_bestmove)) {
    LogLine(game, colour, ">", "stop");
    WriteToEngine(player.child, "stop");
    kept.draining = true;
  }
  // An interrupted game leaves no memory record. The engine at fault never gets here, but the
  // sound engine of a game lost by a fault is still recorded.
  long rss_kb = 0, vmsize_kb = 0;
  if (!game.aborted && ReadProcessMemory(player.child.pid, rss_kb, vmsize_kb))
    MemoryLog.push_back({game.number, game.slot, player.engine, (long)player.child.pid,
                         game.hash_mb, rss_kb, vmsize_kb});
  // The slot takes over the process and the player's copy is blanked, so that just one of them
  // holds it. StartGame makes the same move in the other direction.
  kept.child = player.child;
  kept.has_ponder_option = player.has_ponder_option;
  player.child = ChildEngine();
}

// Ends the game. The engine at fault (faulty_colour, or -1) is killed at once;
// the other is kept for the next game with --reuse (once past its uci
// handshake), else told to quit and given a second.
void FinishGame(Game& game, int result, const std::string& reason, const char* termination,
                int faulty_colour) {
  // Set before anything is written, and the writes below go straight to WriteToEngine instead of
  // Send, so a failed "stop" or "quit" can't turn into a new fault of a game that is over.
  game.finished = true;
  game.result = result;
  game.reason = reason;
  game.termination = termination;
  int64_t now = MonotonicMs();
  for (int colour = 0; colour < 2; colour++) {
    Player& player = game.players[colour];
    // Clears the hang check, so a deadline left over from the last search can't fire once the game
    // has ended.
    player.deadline = 0;
    bool sound = colour != faulty_colour && player.child.to_fd >= 0;
    // An engine still waiting for uciok hasn't been given its standing options, and BeginNewGame
    // doesn't send them, so it can't be kept and goes the way of "quit".
    if (sound && Config.reuse && player.state != WAIT_UCIOK) {
      KeepEngine(game, colour);
      continue;
    }
    if (sound) {
      if (player.state == THINKING || player.state == PONDERING)
        WriteToEngine(player.child, "stop");
      WriteToEngine(player.child, "quit");
    }
    // The second argument is the time at which patience ends: now for the engine at fault, one
    // second ahead for the other.
    ReleaseEngine(player.child, colour == faulty_colour ? now : now + 1000);
  }
  // Interrupted games stay out of the score. In the others, a positive result credits the engine
  // that had White, whichever of the two it was.
  if (!game.aborted) {
    int white = game.players[WHITE].engine, black = game.players[BLACK].engine;
    if (result == 0) {
      Stats[white].draws++;
      Stats[black].draws++;
    } else {
      Stats[result > 0 ? white : black].wins++;
      Stats[result > 0 ? black : white].losses++;
    }
  }
  PrintGameLine(game);
}

// The engine playing colour loses for a fault.
void FaultGame(Game& game, int colour, int fault, const std::string& detail) {
  // The first fault decides the game. Later trouble in the same pass, such as a closed pipe after
  // an illegal move, must not count twice or change the result.
  if (game.finished) return;
  int engine = game.players[colour].engine;
  game.fault = fault;
  game.fault_engine = engine;
  game.fault_detail = detail;
  Stats[engine].faults[fault]++;
  // These are the values the PGN standard knows for its Termination tag; crashes and hangs both
  // count as "abandoned".
  const char* termination = fault == FAULT_TIME ? "time forfeit"
                            : fault == FAULT_ILLEGAL || fault == FAULT_MALFORMED
                                ? "rules infraction"
                                : "abandoned";
  FinishGame(game, colour == WHITE ? -1 : 1,
             std::string(FAULT_TEXT[fault]) + " by " + EngineName(engine), termination, colour);
}

// Sends a line; a failed write is the engine's fault. Returns false then.
bool Send(Game& game, int colour, const std::string& line) {
  // Because a finished game refuses further lines, callers can chain several sends and just return
  // on the first false. The fault has been recorded and the game ended by then.
  if (game.finished) return false;
  LogLine(game, colour, ">", line);
  int error = WriteToEngine(game.players[colour].child, line);
  if (error == 0) return true;
  // EAGAIN means the pipe is full: the engine is alive but no longer takes its input, which counts
  // as a hang. Other errors are put down to a dead process.
  if (error == EAGAIN)
    FaultGame(game, colour, FAULT_HANG, "stopped reading its input");
  else
    FaultGame(game, colour, FAULT_CRASH, std::string("cannot write to it: ") + strerror(error));
  return false;
}

// Rebuilds the whole game from its start for each search, since UCI engines are told the position
// afresh each time. With extra_move "e7e5" after e2e4 it yields "position startpos moves e2e4
// e7e5", which is how a ponder search is set up.
std::string PositionCommand(const Game& game, const std::string& extra_move) {
  std::string command = game.opening && !game.opening->fen.empty()
                            ? "position fen " + game.state.start_fen
                            : std::string("position startpos");
  if (!game.state.moves.empty() || !extra_move.empty()) command += " moves";
  for (const std::string& move : game.state.moves) command += " " + move;
  if (!extra_move.empty()) command += " " + extra_move;
  return command;
}

// The clocks as they stand; used is time the side to move has already spent
// on this move (after a ponder miss).
std::string GoCommand(const Game& game, bool ponder, int64_t used) {
  // A node limit replaces the clocks entirely and drops the ponder flag too; ParseArguments
  // refuses the two together, so no ponder search is lost here.
  if (Config.nodes > 0) return "go nodes " + std::to_string(Config.nodes);
  // Works on a copy: the real clock is charged only in OnBestmove, once the move arrives. Negative
  // values are sent as 0.
  int64_t clock[2] = {game.clock[WHITE], game.clock[BLACK]};
  clock[game.state.pos.side_to_move] -= used;
  return std::string("go") + (ponder ? " ponder" : "") + " wtime " +
         std::to_string(std::max<int64_t>(clock[WHITE], 0)) + " btime " +
         std::to_string(std::max<int64_t>(clock[BLACK], 0)) + " winc " +
         std::to_string(Config.inc_ms) + " binc " + std::to_string(Config.inc_ms);
}

// Notes how and when the clock of a move starts, with the CPU figures of
// the engine and the runner at that moment.
void MarkClock(Player& player, const char* reason) {
  player.clock_reason = reason;
  player.engine_at_clock = ReadSchedStat(player.child.pid);
  player.runner_at_clock = ReadSchedStat(0);
  // -1 stands for "no info line with a time yet", which DescribeMoveTime then leaves out.
  player.last_info_ms = -1;
}

// What the engine and the runner did while a move's clock ran.
std::string DescribeMoveTime(const Player& player) {
  std::string text = std::string(" (clock started at ") + player.clock_reason;
  // Reads the figures of the live process, so it has to run before FinishGame gives the process
  // away; OnBestmove builds the text before it calls FaultGame. Nanoseconds are cut to whole
  // milliseconds: 2500000 becomes 2.
  SchedSample engine = ReadSchedStat(player.child.pid), runner = ReadSchedStat(0);
  if (engine.ok && player.engine_at_clock.ok)
    text += "; the engine ran " +
            std::to_string((engine.run_ns - player.engine_at_clock.run_ns) / 1000000) +
            " ms and waited " +
            std::to_string((engine.wait_ns - player.engine_at_clock.wait_ns) / 1000000) +
            " ms for a CPU";
  if (runner.ok && player.runner_at_clock.ok)
    text += "; the runner waited " +
            std::to_string((runner.wait_ns - player.runner_at_clock.wait_ns) / 1000000) +
            " ms for a CPU";
  if (player.last_info_ms >= 0)
    text += "; its last info line said time " + std::to_string(player.last_info_ms);
  return text + ")";
}

// How long a node-limited move may take before its engine counts as hung.
const int64_t NODE_MOVE_LIMIT_MS = 60000;

// Arms the hang check of the side to move: its clock (or, with a node
// limit, a minute) plus the grace.
void StartClock(Game& game, int colour, int64_t clock_start) {
  Player& player = game.players[colour];
  player.state = THINKING;
  player.clock_start = clock_start;
  // With 5000 ms left and a grace of 1000 ms the deadline is 6000 ms after clock_start. A bestmove
  // that comes before then is still judged by OnBestmove, perhaps as a time forfeit; silence
  // beyond it is a hang.
  const int64_t allowed =
      Config.nodes > 0 ? NODE_MOVE_LIMIT_MS : std::max<int64_t>(game.clock[colour], 0);
  player.deadline = clock_start + allowed + Config.grace_ms;
}

// Asks the side to move for a move; its clock runs from clock_start (0: now).
void RequestMove(Game& game, int64_t clock_start) {
  int colour = game.state.pos.side_to_move;
  // Nonzero only when the clock is already running. If a missed ponder search was told to stop at
  // 10000 and gave its bestmove at 10040, the "go" reports 40 ms less for this side.
  int64_t used = clock_start ? MonotonicMs() - clock_start : 0;
  // With a clock_start given, PassTurn has already marked the clock; marking it again here would
  // lose the time spent on stopping.
  if (!clock_start) MarkClock(game.players[colour], "go");
  if (!Send(game, colour, PositionCommand(game, "")) ||
      !Send(game, colour, GoCommand(game, false, used)))
    return;
  // For a fresh request the time is taken after both writes, so the engine isn't charged for the
  // runner's work of sending them.
  StartClock(game, colour, clock_start ? clock_start : MonotonicMs());
}

// The move just played reaches the opponent, which may be pondering.
void PassTurn(Game& game, const std::string& move_text, int64_t now) {
  int colour = game.state.pos.side_to_move;
  Player& player = game.players[colour];
  if (player.state != PONDERING) {
    RequestMove(game, 0);
  } else if (player.early_bestmove) {
    // It already gave up its ponder search: ask afresh.
    player.state = READY;
    MarkClock(player, "go after its ponder search had ended");
    RequestMove(game, now);
  } else if (move_text == player.ponder_move) {
    MarkClock(player, "ponderhit");
    Stats[player.engine].ponder_hits++;
    // The ponder search becomes the real one without a new "go"; the engine's clock starts only
    // now, so its thinking until here was free.
    if (Send(game, colour, "ponderhit")) StartClock(game, colour, MonotonicMs());
  } else {
    // Its clock runs from now: obeying "stop" is part of its own time.
    MarkClock(player, "stop of a missed ponder search");
    Stats[player.engine].ponder_misses++;
    if (!Send(game, colour, "stop")) return;
    // The bestmove of the abandoned search belongs to a position that never arose. OnEngineLine
    // throws it away in this state and then asks for the real move, with clock_start carried over.
    player.state = STOPPING;
    player.clock_start = now;
    player.deadline = now + std::max<int64_t>(game.clock[colour], 0) + Config.grace_ms;
  }
}

// Judges one answer in a fixed order: time, then legality, then the end of the game, and only then
// the opponent's turn. An answer that is both too late and illegal is therefore a time forfeit.
void OnBestmove(Game& game, int colour, const std::string& line, int64_t now) {
  Player& player = game.players[colour];
  std::vector<std::string> words = SplitWords(line);
  int64_t used = now - player.clock_start;
  int64_t had = game.clock[colour];
  // A node-limited game has no clock to lose on.
  if (Config.nodes == 0) game.clock[colour] -= used;
  // Exceeding the clock by up to tolerance_ms is forgiven. With 30 ms left, 60 used and a
  // tolerance of 50, the clock stands at -30: play goes on, but the move is counted as late and
  // the clock is set to 0.
  if (game.clock[colour] < -Config.tolerance_ms) {
    FaultGame(game, colour, FAULT_TIME,
              "used " + std::to_string(used) + " ms with " + std::to_string(had) + " ms left" +
                  DescribeMoveTime(player));
    return;
  }
  EngineStats& stats = Stats[player.engine];
  // The first move sets the minimum, since a starting value of zero would otherwise hide it. The
  // low point is taken before the clock is lifted to 0 and before the increment.
  if (!stats.moved || game.clock[colour] < stats.least_left) stats.least_left = game.clock[colour];
  stats.moved = true;
  if (game.clock[colour] < 0) {
    stats.late_moves++;
    std::printf("  late move in game %d: %s used %lld ms with %lld ms left%s\n", game.number,
                EngineName(player.engine).c_str(), (long long)used, (long long)had,
                DescribeMoveTime(player).c_str());
    game.clock[colour] = 0;
  }
  std::string word = words.size() > 1 ? words[1] : "";
  Move move = 0;
  MoveVerdict verdict = FindMove(game.state.pos, word, move);
  if (verdict != MOVE_LEGAL) {
    FaultGame(game, colour, verdict == MOVE_ILLEGAL ? FAULT_ILLEGAL : FAULT_MALFORMED,
              "\"" + line + "\" in " + FenOf(game.state));
    return;
  }
  // The increment is earned by a legal move made in time, so it comes after both checks and can't
  // save an engine that has overstepped.
  if (Config.nodes == 0) game.clock[colour] += Config.inc_ms;
  ApplyMove(game.state, move);
  // Back to idle with no deadline: while the opponent thinks, this engine is not timed, even if it
  // starts to ponder below.
  player.state = READY;
  player.deadline = 0;

  int end = AdjudicateGame(game.state, Config.max_plies);
  if (end != END_NONE) {
    // The position now has the opponent to move, so checkmate means that the side which has just
    // moved wins. The other endings score as draws.
    int result = end == END_CHECKMATE ? (colour == WHITE ? 1 : -1) : 0;
    FinishGame(game, result, END_TEXT[end], end == END_MOVE_CAP ? "adjudication" : "normal", -1);
    return;
  }

  // Its expected reply, when legal, is what it ponders on.
  std::string ponder_move;
  if (game.ponder && words.size() > 3 && words[2] == "ponder") {
    Move reply = 0;
    if (FindMove(game.state.pos, words[3], reply) == MOVE_LEGAL) ponder_move = words[3];
  }
  // The opponent is served first, so that its clock doesn't wait for the ponder commands. Sending
  // to it can fail and end the game, which is why finished is tested before this engine is told to
  // ponder.
  PassTurn(game, word, now);
  if (game.finished || ponder_move.empty()) return;
  if (!Send(game, colour, PositionCommand(game, ponder_move)) ||
      !Send(game, colour, GoCommand(game, true, 0)))
    return;
  player.state = PONDERING;
  player.ponder_move = ponder_move;
  player.early_bestmove = false;
}

// The per-game setup of an engine that has its standing options: the Hash
// size and Ponder of this game, "ucinewgame", and "isready", whose "readyok"
// also shows that every earlier line has been handled.
void BeginNewGame(Game& game, int colour) {
  Player& player = game.players[colour];
  if (game.hash_mb > 0 &&
      !Send(game, colour, "setoption name Hash value " + std::to_string(game.hash_mb)))
    return;
  if (player.has_ponder_option &&
      !Send(game, colour,
            std::string("setoption name Ponder value ") + (game.ponder ? "true" : "false")))
    return;
  // From here the wait is for "readyok", with a new allowance of startup_ms that replaces what was
  // left of the one for "uciok" or for the old bestmove.
  if (!Send(game, colour, "ucinewgame") || !Send(game, colour, "isready")) return;
  player.state = WAIT_READYOK;
  player.deadline = MonotonicMs() + Config.startup_ms;
}

// Drives the state machine of one player: the same line means different things in different
// states, and lines that don't fit the current state are ignored. A fresh engine goes from
// WAIT_UCIOK to WAIT_READYOK to READY, a reused one starts at DRAINING or WAIT_READYOK.
void OnEngineLine(Game& game, int colour, const std::string& line, int64_t now) {
  LogLine(game, colour, "<", line);
  Player& player = game.players[colour];
  std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return;
  const std::string& command = words[0];
  switch (player.state) {
    case WAIT_UCIOK:
      if (command == "option" && words.size() > 2 && words[1] == "name" && words[2] == "Ponder")
        player.has_ponder_option = true;
      if (command != "uciok") break;
      for (const std::string& option : Config.engines[player.engine].options) {
        // Only the first '=' splits, so a value may contain more of them. An option without one,
        // such as "Clear Hash", is sent without a value, as UCI buttons want.
        size_t equals = option.find('=');
        std::string text = equals == std::string::npos
                               ? "setoption name " + option
                               : "setoption name " + option.substr(0, equals) + " value " +
                                     option.substr(equals + 1);
        if (!Send(game, colour, text)) return;
      }
      BeginNewGame(game, colour);
      break;
    case DRAINING:
      // This bestmove ends the last game's search and is dropped unread; only now does the engine
      // get the setup of the new game.
      if (command == "bestmove") BeginNewGame(game, colour);
      break;
    case WAIT_READYOK:
      if (command != "readyok") break;
      player.state = READY;
      player.deadline = 0;
      // The engine that becomes ready second starts the game, so slow startup costs neither side
      // clock time. The started flag keeps this to once per game.
      if (game.players[colour ^ 1].state == READY && !game.started) {
        game.started = true;
        RequestMove(game, 0);
      }
      break;
    case THINKING:
    case STOPPING:
      if (command == "info") {
        // Remembers the last time the engine itself reported, so that a late move can be compared
        // with the runner's own measure of it.
        for (size_t i = 1; i + 1 < words.size(); i++) {
          int64_t ms = 0;
          if (words[i] == "time" && ParseCount(words[i + 1], ms)) player.last_info_ms = (int)ms;
        }
      }
      if (command != "bestmove") break;
      if (player.state == THINKING) {
        OnBestmove(game, colour, line, now);
      } else {
        player.state = READY;
        // Passing the old clock_start keeps the clock running from the moment the ponder miss was
        // known; 0 would give the engine the stopping time for free.
        RequestMove(game, player.clock_start);
      }
      break;
    case PONDERING:
      // A ponder search should last until "stop" or "ponderhit". An engine that ends it early
      // isn't faulted; PassTurn sees the flag and sends a full new "go" instead of a "ponderhit"
      // that nothing would answer.
      if (command == "bestmove" && !player.early_bestmove) {
        player.early_bestmove = true;
        Stats[player.engine].early_ponders++;
      }
      break;
    default:
      break;
  }
}

const char* StateText(int state) {
  switch (state) {
    case WAIT_UCIOK:
      return "waiting for uciok";
    case WAIT_READYOK:
      return "waiting for readyok";
    case THINKING:
      return "thinking";
    case PONDERING:
      return "pondering";
    case STOPPING:
      return "stopping";
    case DRAINING:
      return "finishing the last game's search";
    default:
      return "idle";
  }
}

// A closed output counts as a crash in whatever state the engine was, even while it had nothing to
// answer.
void OnEngineEof(Game& game, int colour) {
  Player& player = game.players[colour];
  std::string detail = std::string("closed its output while ") + StateText(player.state);
  int status;
  // WNOHANG keeps the event loop from blocking: the pipe can close shortly before the process
  // ends, and then the detail simply lacks the exit status.
  if (player.child.pid > 0 && waitpid(player.child.pid, &status, WNOHANG) == player.child.pid) {
    // The negative number addresses the process group, which reaches helper processes the engine
    // may have left behind. The pid has been reaped and can be given to another process, so it is
    // forgotten before FaultGame releases the child.
    kill(-player.child.pid, SIGKILL);
    player.child.pid = -1;
    if (WIFEXITED(status)) detail += ", exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) detail += ", killed by signal " + std::to_string(WTERMSIG(status));
  }
  FaultGame(game, colour, FAULT_CRASH, detail);
}

// The deadline means something else in each state: startup_ms for the handshake and for the last
// game's bestmove, the clock plus grace for a move. The detail text follows the same split.
void OnDeadline(Game& game, int colour, int64_t now) {
  Player& player = game.players[colour];
  std::string detail;
  if (player.state == WAIT_UCIOK || player.state == WAIT_READYOK)
    detail = "no " + std::string(player.state == WAIT_UCIOK ? "uciok" : "readyok") + " within " +
             std::to_string(Config.startup_ms) + " ms";
  else if (player.state == DRAINING)
    detail = "no bestmove within " + std::to_string(Config.startup_ms) +
             " ms of the stop that ended the last game";
  else
    detail = std::string("no bestmove after ") + std::to_string(now - player.clock_start) +
             " ms while " + StateText(player.state) + " (clock " +
             std::to_string(game.clock[colour]) + " ms + grace)";
  FaultGame(game, colour, FAULT_HANG, detail);
}

// Sets up game number (from 1) in a slot and starts its engines: fresh
// processes, or with --reuse the slot's processes that are still there.
void StartGame(Game& game, int number, int slot, const std::vector<Opening>& openings) {
  int index = number - 1;
  game.number = number;
  game.slot = slot;
  game.ponder = PonderInGame(number, Config.ponder_every);
  game.hash_mb = HashForGame(number, Config.hash_cycle);
  // Each opening serves two games in a row, with colours swapped. Games 1 and 2 have index / 2 = 0
  // and take the first, games 3 and 4 the second; the list repeats when it runs out.
  game.opening = openings.empty() ? nullptr : &openings[(size_t)(index / 2) % openings.size()];
  game.started = game.finished = game.aborted = false;
  game.fault = FAULT_NONE;
  game.fault_engine = -1;
  game.result = 0;
  game.clock[WHITE] = game.clock[BLACK] = Config.time_ms;
  SetupGame(game.state, game.opening ? game.opening->fen : "");
  if (game.opening) {
    for (const std::string& text : game.opening->moves) {
      Move move = 0;
      FindMove(game.state.pos, text, move);
      ApplyMove(game.state, move);
    }
  }
  Slots[(size_t)slot].game = &game;
  // Every player has its process (or none) before the first command, so that
  // a game ended by a failing write hands both back correctly.
  int white_engine = index % 2;
  bool reused[2] = {false, false};
  for (int colour = 0; colour < 2; colour++) {
    Player& player = game.players[colour];
    player = Player();
    player.engine = colour == WHITE ? white_engine : 1 - white_engine;
    player.state = WAIT_UCIOK;
    SlotEngine& kept = Slots[(size_t)slot].engines[player.engine];
    if (kept.child.pid > 0) {
      player.child = kept.child;
      player.has_ponder_option = kept.has_ponder_option;
      player.state = kept.draining ? DRAINING : WAIT_READYOK;
      // Emptying the slot's entry leaves the player as the only holder of the process; KeepEngine
      // puts it back after the game.
      kept = SlotEngine();
      reused[colour] = true;
    }
  }
  // Stops as soon as the game is over, since setting up the first engine can already end it by a
  // failed write.
  for (int colour = 0; colour < 2 && !game.finished; colour++) {
    Player& player = game.players[colour];
    if (reused[colour]) {
      if (player.state == DRAINING)
        player.deadline = MonotonicMs() + Config.startup_ms;
      else
        BeginNewGame(game, colour);
      continue;
    }
    if (!SpawnEngine(Config.engines[player.engine], player.child)) {
      FaultGame(game, colour, FAULT_CRASH, std::string("cannot start: ") + strerror(errno));
      return;
    }
    player.deadline = MonotonicMs() + Config.startup_ms;
    Send(game, colour, "uci");
  }
}

// Tells the engines kept in the slots to quit, and gives them a second.
void ReleaseSlotEngines() {
  int64_t now = MonotonicMs();
  for (Slot& slot : Slots) {
    for (SlotEngine& kept : slot.engines) {
      // Entries that hold no process have a negative to_fd and get no "quit".
      if (kept.child.to_fd >= 0) WriteToEngine(kept.child, "quit");
      ReleaseEngine(kept.child, now + 1000);
      kept = SlotEngine();
    }
  }
}

}  // namespace

// Runs every game, at most Config.concurrency at a time, each free slot
// taking the next game. Returns false when interrupted.
bool RunGames(std::vector<Game>& games, const std::vector<Opening>& openings) {
  Slots.assign((size_t)Config.concurrency, Slot());
  size_t next = 0;
  while (!Interrupted) {
    std::vector<Game*> active;
    for (size_t s = 0; s < Slots.size(); s++) {
      // A loop rather than a single test, because StartGame can finish a game at once, for example
      // when an engine can't be started; the slot then takes the next one right away. Slots keep
      // pointers into games, so the vector must not grow during the run.
      while (next < games.size() && (Slots[s].game == nullptr || Slots[s].game->finished)) {
        StartGame(games[next], (int)next + 1, (int)s, openings);
        next++;
      }
      if (Slots[s].game != nullptr && !Slots[s].game->finished) active.push_back(Slots[s].game);
    }
    // By now each slot without a running game has tried to take a new one, so an empty list means
    // that every game has been played.
    if (active.empty()) break;

    std::vector<pollfd> fds;
    std::vector<std::pair<Game*, int>> owners;
    int64_t now = MonotonicMs();
    // Sleeps at most a second, less when a deadline is nearer. While ended processes are still
    // waiting to be reaped, the limit below drops to 20 ms so that ReapEngines runs soon.
    int64_t wake = now + 1000;
    for (Game* game : active) {
      for (int colour = 0; colour < 2; colour++) {
        const Player& player = game->players[colour];
        fds.push_back({player.child.from_fd, POLLIN, 0});
        owners.push_back({game, colour});
        if (player.deadline) wake = std::min(wake, player.deadline);
      }
    }
    if (!Dying.empty()) wake = std::min(wake, now + 20);
    int ready = poll(fds.data(), fds.size(), (int)std::max<int64_t>(wake - now, 0));
    // A signal interrupts poll with EINTR. That is no failure: the pass runs on without reading
    // any pipe, and the loop condition then sees Interrupted.
    if (ready < 0 && errno != EINTR) {
      std::perror("gamerunner: poll");
      return false;
    }
    // One reading of the time, taken right after poll, serves all lines of this pass, so an engine
    // isn't charged for the handling of other games' lines before its own.
    now = MonotonicMs();
    for (size_t i = 0; ready > 0 && i < fds.size(); i++) {
      Game& game = *owners[i].first;
      int colour = owners[i].second;
      // A line handled earlier in this pass may have ended the game, and its processes then no
      // longer belong to its players.
      if (fds[i].revents == 0 || game.finished) continue;
      std::vector<std::string> lines;
      bool eof;
      ReadFromEngine(game.players[colour].child, lines, eof);
      for (size_t l = 0; l < lines.size() && !game.finished; l++)
        OnEngineLine(game, colour, lines[l], now);
      // Checked after the lines, so a last bestmove written just before the engine closed its
      // output is still played.
      if (eof && !game.finished) OnEngineEof(game, colour);
    }
    // Deadlines are checked after the reading, so an answer that was already in the pipe counts
    // before its engine is called hung.
    now = MonotonicMs();
    for (Game* game : active) {
      for (int colour = 0; colour < 2 && !game->finished; colour++) {
        int64_t deadline = game->players[colour].deadline;
        if (deadline && now >= deadline) OnDeadline(*game, colour, now);
      }
    }
    ReapEngines(now, false);
  }
  for (Slot& slot : Slots) {
    if (slot.game == nullptr || slot.game->finished) continue;
    // Must be set before FinishGame, which looks at it to keep the game out of the score and the
    // memory log.
    slot.game->aborted = true;
    FinishGame(*slot.game, 0, "interrupted", "unterminated", -1);
  }
  // Comes after the loop above, because with --reuse FinishGame hands the engines of interrupted
  // games to their slots first.
  ReleaseSlotEngines();
  return !Interrupted;
}

void PrintUsage() {
  std::fprintf(
      stderr,
      "usage: gamerunner [--engine1 PATH] [--engine2 PATH] [--name1 NAME] [--name2 NAME]\n"
      "                  [--engine1-opt \"Name=Value\"]... [--engine2-opt \"Name=Value\"]...\n"
      "                  [--cwd1 DIR] [--cwd2 DIR] [--games N] [--time MS] [--inc MS]\n"
      "                  [--nodes N] [--openings FILE] [--ponder] [--ponder-every K]\n"
      "                  [--concurrency K] [--reuse] [--hash-cycle MB,MB,...]\n"
      "                  [--memlog FILE] [--pgn FILE] [--tolerance MS] [--grace MS]\n"
      "                  [--startup-timeout MS] [--max-plies N] [--verbose]\n"
      "Both engines default to the tarvik program next to gamerunner.\n"
      "Exit status: 0 no engine faults, 1 faults, 2 bad arguments or interrupted.\n");
}

// Fills Config from the flags and reports the first problem on stderr; on false, main prints the
// usage and exits with 2. Checks that involve two flags wait until the loop is over, so the order
// of the flags doesn't matter.
bool ParseArguments(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    std::string flag = argv[i];
    if (flag == "--ponder") {
      Config.ponder_every = 1;
      continue;
    }
    if (flag == "--reuse") {
      Config.reuse = true;
      continue;
    }
    if (flag == "--verbose") {
      Config.verbose = true;
      continue;
    }
    if (flag == "--help" || flag == "-h") return false;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "gamerunner: %s needs a value\n", flag.c_str());
      return false;
    }
    std::string value = argv[++i];
    int64_t number = 0;
    // Worked out for each value but consulted only after the flags that take text, so a file or an
    // engine may have a name like "2024".
    bool numeric = ParseCount(value, number);
    if (flag == "--engine1" || flag == "--engine2") {
      // The digit in the flag picks the engine: character 8 of "--engine2" is '2', and '2' - '1'
      // gives index 1. The shorter flags have their digit at 6 and 5.
      Config.engines[flag[8] - '1'].path = value;
    } else if (flag == "--engine1-opt" || flag == "--engine2-opt") {
      Config.engines[flag[8] - '1'].options.push_back(value);
    } else if (flag == "--name1" || flag == "--name2") {
      Config.engines[flag[6] - '1'].name = value;
    } else if (flag == "--cwd1" || flag == "--cwd2") {
      Config.engines[flag[5] - '1'].cwd = value;
    } else if (flag == "--openings") {
      Config.openings_file = value;
    } else if (flag == "--pgn") {
      Config.pgn_file = value;
    } else if (flag == "--memlog") {
      Config.memlog_file = value;
    } else if (flag == "--hash-cycle") {
      if (!ParseHashCycle(value, Config.hash_cycle)) {
        std::fprintf(stderr, "gamerunner: --hash-cycle needs sizes in MB like 1,16,64,8, not %s\n",
                     value.c_str());
        return false;
      }
    } else if (!numeric) {
      std::fprintf(stderr, "gamerunner: %s is an unknown flag or %s not a whole number\n",
                   flag.c_str(), value.c_str());
      return false;
    } else if (flag == "--games" && number >= 1) {
      Config.games = (int)number;
    } else if (flag == "--time" && number >= 1) {
      Config.time_ms = number;
    } else if (flag == "--inc") {
      Config.inc_ms = number;
    } else if (flag == "--nodes" && number >= 1) {
      Config.nodes = number;
    } else if (flag == "--ponder-every" && number >= 1) {
      Config.ponder_every = (int)std::min<int64_t>(number, 1000000);
    } else if (flag == "--concurrency" && number >= 1 && number <= 64) {
      Config.concurrency = (int)number;
    } else if (flag == "--tolerance") {
      Config.tolerance_ms = number;
    } else if (flag == "--grace") {
      Config.grace_ms = number;
    } else if (flag == "--startup-timeout" && number >= 1) {
      Config.startup_ms = number;
    } else if (flag == "--max-plies") {
      Config.max_plies = (int)std::min<int64_t>(number, 100000);
    } else {
      std::fprintf(stderr, "gamerunner: unknown flag %s or value out of range %s\n", flag.c_str(),
                   value.c_str());
      return false;
    }
  }
  if (Config.nodes > 0 && Config.ponder_every > 0) {
    std::fprintf(stderr, "gamerunner: --nodes leaves nothing to ponder on: no --ponder with it\n");
    return false;
  }
  if (!Config.memlog_file.empty() && !Config.reuse) {
    std::fprintf(stderr, "gamerunner: --memlog needs --reuse\n");
    return false;
  }
  for (int engine = 0; engine < 2; engine++) {
    EngineConfig& config = Config.engines[engine];
    if (config.path.empty()) config.path = DefaultEnginePath();
    // Uses the part after the last slash. Without a slash rfind gives npos, and npos + 1 wraps to
    // 0, so the whole path becomes the name.
    if (config.name.empty()) config.name = config.path.substr(config.path.rfind('/') + 1);
  }
  for (int engine = 0; engine < 2; engine++) {
    std::string resolved = ResolveEnginePath(Config.engines[engine].path);
    if (resolved.empty()) {
      std::fprintf(stderr, "gamerunner: %s is not an executable program\n",
                   Config.engines[engine].path.c_str());
      return false;
    }
    Config.engines[engine].path = resolved;
  }
  // An engine playing itself would otherwise be indistinguishable in the output: two engines
  // called "tarvik" become "tarvik-1" and "tarvik-2".
  if (Config.engines[0].name == Config.engines[1].name) {
    Config.engines[0].name += "-1";
    Config.engines[1].name += "-2";
  }
  return true;
}

}  // namespace gamerunner
