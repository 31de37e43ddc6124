// gamerunner: plays UCI engines against each other under a real clock, checks
// every move with the engine's own board code and reports engine faults
// (illegal or malformed moves, crashes, hangs, time losses).
//
// One thread runs an event loop over the pipes of all engine processes, so
// several games can run at once without any locking. Each of the concurrent
// games runs in a slot; normally a game starts two fresh engine processes and
// ends them, with --reuse the slot keeps its two processes from game to game,
// as a GUI does, and records their memory after every game.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "main/uci.h"

namespace gamerunner {

// ------------------------------------------------------------------ settings

struct EngineConfig {
  std::string path;
  std::string name;
  std::string cwd;
  std::vector<std::string> options;  // "Name=Value" or "Name" for a button
};

struct RunConfig {
  EngineConfig engines[2];
  int games = 2;
  int64_t time_ms = 10000;
  int64_t inc_ms = 100;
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

RunConfig Config;

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace((unsigned char)text[i])) i++;
    size_t start = i;
    while (i < text.size() && !std::isspace((unsigned char)text[i])) i++;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A whole non-negative decimal number, nothing else.
bool ParseCount(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 15) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return true;
}

// A comma-separated list of whole numbers of at least 1 ("1,16,64,8"); no
// empty items. The list is left empty when the text is refused.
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

// The Hash size of game number (from 1), 0 when no cycle is given.
int HashForGame(int number, const std::vector<int>& cycle) {
  return cycle.empty() ? 0 : cycle[(size_t)(number - 1) % cycle.size()];
}

// Whether game number (from 1) is played with pondering: every K-th game,
// starting with the first (K = 2: the odd games).
bool PonderInGame(int number, int every) {
  return every > 0 && (number - 1) % every == 0;
}

// ------------------------------------------------------------- game rules

// A game as the runner sees it: the position, the moves, and what the draw
// rules need. The library's own reversible-ply counter starts at zero on every
// setup, so the fifty-move count is kept here from the FEN's half-move field.
struct GameState {
  Position pos;
  std::string start_fen;           // six-field FEN of the starting position
  int start_side;                  // side to move at the start
  int start_fullmove;              // move number at the start
  std::vector<std::string> moves;  // every move played, coordinate text
  std::vector<std::string> san;    // the same moves in algebraic notation
  std::vector<uint64_t> keys;      // key of every position of the game, current last
  int fifty_plies;                 // plies since the last pawn move or capture
  int fullmove;
};

enum GameEnd {
  END_NONE,
  END_CHECKMATE,
  END_STALEMATE,
  END_REPETITION,
  END_FIFTY_MOVES,
  END_MATERIAL,
  END_MOVE_CAP,
};
const char* const END_TEXT[] = {"",
                                "checkmate",
                                "stalemate",
                                "threefold repetition",
                                "fifty-move rule",
                                "insufficient material",
                                "move cap"};

std::string SquareName(int square) {
  std::string name;
  name += (char)('a' + FileOf(square));
  name += (char)('1' + RankOf(square));
  return name;
}

std::string FenOf(const GameState& game) {
  const Position& pos = game.pos;
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = pos.board[rank * 8 + file];
      if (code == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) fen += (char)('0' + empty);
      empty = 0;
      fen += PIECE_LETTERS[code];
    }
    if (empty) fen += (char)('0' + empty);
    if (rank > 0) fen += '/';
  }
  fen += pos.side_to_move == WHITE ? " w " : " b ";
  if (pos.castle_flags == 0) fen += '-';
  if (pos.castle_flags & CASTLE_WHITE_SHORT) fen += 'K';
  if (pos.castle_flags & CASTLE_WHITE_LONG) fen += 'Q';
  if (pos.castle_flags & CASTLE_BLACK_SHORT) fen += 'k';
  if (pos.castle_flags & CASTLE_BLACK_LONG) fen += 'q';
  fen += ' ';
  fen += pos.ep_square == NO_SQUARE ? "-" : SquareName(pos.ep_square);
  fen += " " + std::to_string(game.fifty_plies) + " " + std::to_string(game.fullmove);
  return fen;
}

// Sets up a game from a FEN of four to six fields; empty text is the start
// position. False for a FEN the board code refuses.
bool SetupGame(GameState& game, const std::string& fen_text) {
  std::vector<std::string> words = SplitWords(fen_text.empty() ? START_FEN : fen_text);
  if (words.size() < 4 || words.size() > 6) return false;
  std::string placement = words[0] + " " + words[1] + " " + words[2] + " " + words[3];
  int64_t fifty = 0, fullmove = 1;
  if (words.size() >= 5 && !ParseCount(words[4], fifty)) return false;
  if (words.size() == 6 && (!ParseCount(words[5], fullmove) || fullmove < 1)) return false;
  if (!SetupFromFen(game.pos, placement.c_str())) return false;
  game.fifty_plies = (int)std::min<int64_t>(fifty, 1000);
  game.fullmove = (int)std::min<int64_t>(fullmove, 100000);
  game.start_side = game.pos.side_to_move;
  game.start_fullmove = game.fullmove;
  game.moves.clear();
  game.san.clear();
  game.keys.assign(1, game.pos.key);
  game.start_fen = FenOf(game);
  return true;
}

// The shape of a UCI move: from and to squares and an optional lower-case
// promotion letter.
bool LooksLikeMove(const std::string& word) {
  if (word.size() != 4 && word.size() != 5) return false;
  if (word[0] < 'a' || word[0] > 'h' || word[1] < '1' || word[1] > '8') return false;
  if (word[2] < 'a' || word[2] > 'h' || word[3] < '1' || word[3] > '8') return false;
  return word.size() == 4 || std::strchr("nbrq", word[4]) != nullptr;
}

enum MoveVerdict { MOVE_LEGAL, MOVE_MALFORMED, MOVE_ILLEGAL };

// Matches an engine's move word against the text of every legal move, so a
// move is accepted only in exactly the form the library writes it.
MoveVerdict FindMove(Position& pos, const std::string& word, Move& move) {
  if (!LooksLikeMove(word)) return MOVE_MALFORMED;
  Move legal[MAX_MOVES];
  int count = GenerateLegalMoves(pos, legal);
  for (int i = 0; i < count; i++) {
    char text[8];
    MoveToText(legal[i], text);
    if (word == text) {
      move = legal[i];
      return MOVE_LEGAL;
    }
  }
  return MOVE_ILLEGAL;
}

// Standard algebraic notation of a legal move, with "+" or "#".
std::string MoveToSan(Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int piece = pos.board[from], type = PieceType(piece);
  std::string san;
  if (kind == MOVE_CASTLE) {
    san = to > from ? "O-O" : "O-O-O";
  } else {
    bool capture = pos.board[to] != NO_PIECE || kind == MOVE_EN_PASSANT;
    if (type == PAWN) {
      if (capture) san += (char)('a' + FileOf(from));
    } else {
      san += "PNBRQK"[type];
      // Another piece of the same kind reaching the same square needs the
      // file, else the rank, else both.
      Move legal[MAX_MOVES];
      int count = GenerateLegalMoves(pos, legal);
      bool clash = false, same_file = false, same_rank = false;
      for (int i = 0; i < count; i++) {
        int other = MoveFrom(legal[i]);
        if (other == from || MoveTo(legal[i]) != to || pos.board[other] != piece) continue;
        clash = true;
        same_file |= FileOf(other) == FileOf(from);
        same_rank |= RankOf(other) == RankOf(from);
      }
      if (clash && (!same_file || same_rank)) san += (char)('a' + FileOf(from));
      if (clash && same_file) san += (char)('1' + RankOf(from));
    }
    if (capture) san += 'x';
    san += SquareName(to);
    if (IsPromotion(move)) {
      san += '=';
      san += "NBRQ"[kind - MOVE_PROMOTE_KNIGHT];
    }
  }
  UndoInfo undo;
  MakeMove(pos, move, undo);
  if (SideInCheck(pos)) {
    Move replies[MAX_MOVES];
    san += GenerateLegalMoves(pos, replies) > 0 ? '+' : '#';
  }
  UnmakeMove(pos, move, undo);
  return san;
}

// Plays a legal move and keeps the counters, the keys and the notation.
void ApplyMove(GameState& game, Move move) {
  Position& pos = game.pos;
  char text[8];
  MoveToText(move, text);
  game.san.push_back(MoveToSan(pos, move));
  bool resets = PieceType(pos.board[MoveFrom(move)]) == PAWN ||
                pos.board[MoveTo(move)] != NO_PIECE || MoveKind(move) == MOVE_EN_PASSANT;
  UndoInfo undo;
  MakeMove(pos, move, undo);
  game.fifty_plies = resets ? 0 : game.fifty_plies + 1;
  if (pos.side_to_move == WHITE) game.fullmove++;
  game.moves.push_back(text);
  game.keys.push_back(pos.key);
}

// No sequence of legal moves can mate: kings alone, a single minor piece, or
// only bishops that all stand on squares of one colour.
bool InsufficientMaterial(const Position& pos) {
  if (pos.type_bb[PAWN] | pos.type_bb[ROOK] | pos.type_bb[QUEEN]) return false;
  if (PopCount(pos.type_bb[KNIGHT] | pos.type_bb[BISHOP]) <= 1) return true;
  if (pos.type_bb[KNIGHT]) return false;
  const Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
  return (pos.type_bb[BISHOP] & LIGHT_SQUARES) == 0 || (pos.type_bb[BISHOP] & ~LIGHT_SQUARES) == 0;
}

// Decides whether the game is over in its current position. Mate and
// stalemate come first: a mate on the hundredth reversible ply stands.
int AdjudicateGame(GameState& game, int max_plies) {
  Move legal[MAX_MOVES];
  if (GenerateLegalMoves(game.pos, legal) == 0)
    return SideInCheck(game.pos) ? END_CHECKMATE : END_STALEMATE;
  if (InsufficientMaterial(game.pos)) return END_MATERIAL;
  // The key covers the placement, side to move, castling rights and a
  // capturable en-passant square: equal keys are the same position.
  if (std::count(game.keys.begin(), game.keys.end(), game.pos.key) >= 3) return END_REPETITION;
  if (game.fifty_plies >= 100) return END_FIFTY_MOVES;
  if (max_plies > 0 && (int)game.moves.size() >= max_plies) return END_MOVE_CAP;
  return END_NONE;
}

// ---------------------------------------------------------------- openings

struct Opening {
  std::string fen;  // empty for the start position
  std::vector<std::string> moves;
};

// An opening line is either moves from the start position ("e2e4 e7e5") or
// a FEN, optionally followed by "moves" and moves. It must be playable and
// must not end the game.
bool ParseOpening(const std::string& line, Opening& opening, std::string& error) {
  std::vector<std::string> words = SplitWords(line);
  opening = Opening();
  size_t i = 0;
  if (!words.empty() && words[0].find('/') != std::string::npos) {
    while (i < words.size() && words[i] != "moves") {
      opening.fen += (i ? " " : "") + words[i];
      i++;
    }
    if (i < words.size()) i++;  // "moves"
  }
  GameState game;
  if (!SetupGame(game, opening.fen)) {
    error = "not a playable FEN";
    return false;
  }
  for (; i < words.size(); i++) {
    Move move = 0;
    if (FindMove(game.pos, words[i], move) != MOVE_LEGAL) {
      error = "\"" + words[i] + "\" is not a legal move";
      return false;
    }
    ApplyMove(game, move);
    opening.moves.push_back(words[i]);
  }
  if (AdjudicateGame(game, 0) != END_NONE) {
    error = "the game is already over";
    return false;
  }
  return true;
}

// Reads one opening a line; blank lines and lines starting with '#' are
// skipped. Prints the first bad line and returns false.
bool LoadOpenings(const std::string& path, std::vector<Opening>& openings) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot read %s\n", path.c_str());
    return false;
  }
  char buffer[4096];
  int line_number = 0;
  bool ok = true;
  while (ok && std::fgets(buffer, sizeof(buffer), file)) {
    line_number++;
    std::vector<std::string> words = SplitWords(buffer);
    if (words.empty() || words[0][0] == '#') continue;
    Opening opening;
    std::string error;
    ok = ParseOpening(buffer, opening, error);
    if (ok) openings.push_back(opening);
    if (!ok) std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line_number, error.c_str());
  }
  std::fclose(file);
  if (ok && openings.empty()) {
    std::fprintf(stderr, "gamerunner: no openings in %s\n", path.c_str());
    ok = false;
  }
  return ok;
}

// ---------------------------------------------------------- engine processes

struct ChildEngine {
  pid_t pid = -1;
  int to_fd = -1;    // its standard input
  int from_fd = -1;  // its standard output
  std::string pending;
};

// Processes told to quit, killed if still there at kill_at.
struct DyingProcess {
  pid_t pid;
  int64_t kill_at;
};
std::vector<DyingProcess> Dying;

// Starts the engine in its own process group (so a script engine's children
// can be killed with it) with pipes that no other engine inherits.
bool SpawnEngine(const EngineConfig& config, ChildEngine& child) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return false;
  }
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    signal(SIGPIPE, SIG_DFL);
    if (!config.cwd.empty() && chdir(config.cwd.c_str()) != 0) _exit(127);
    execl(config.path.c_str(), config.path.c_str(), (char*)nullptr);
    _exit(127);
  }
  setpgid(pid, pid);
  close(in_pipe[0]);
  close(out_pipe[1]);
  child.pid = pid;
  child.to_fd = in_pipe[1];
  child.from_fd = out_pipe[0];
  child.pending.clear();
  fcntl(child.to_fd, F_SETFL, O_NONBLOCK);
  fcntl(child.from_fd, F_SETFL, O_NONBLOCK);
  return true;
}

// Writes one line. Returns 0, or EPIPE when the engine's input is closed, or
// EAGAIN when the engine has stopped reading (its pipe stays full).
int WriteToEngine(ChildEngine& child, const std::string& line) {
  if (child.to_fd < 0) return EPIPE;
  std::string data = line + "\n";
  size_t done = 0;
  int64_t give_up = MonotonicMs() + 2000;
  while (done < data.size()) {
    ssize_t n = write(child.to_fd, data.data() + done, data.size() - done);
    if (n > 0) {
      done += (size_t)n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      int64_t left = give_up - MonotonicMs();
      if (left <= 0) return EAGAIN;
      pollfd p = {child.to_fd, POLLOUT, 0};
      poll(&p, 1, (int)left);
    } else {
      return n < 0 ? errno : EPIPE;
    }
  }
  return 0;
}

// Reads what the engine has written; complete lines go to lines (without the
// line end). eof is set when its output is closed.
void ReadFromEngine(ChildEngine& child, std::vector<std::string>& lines, bool& eof) {
  eof = false;
  char buffer[4096];
  // A bounded amount per call, so an engine that floods its output cannot
  // keep the loop from the other engines.
  for (int chunk = 0; chunk < 16; chunk++) {
    ssize_t n = read(child.from_fd, buffer, sizeof(buffer));
    if (n > 0) {
      child.pending.append(buffer, (size_t)n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof = true;
    break;
  }
  size_t start = 0, end;
  while ((end = child.pending.find('\n', start)) != std::string::npos) {
    std::string line = child.pending.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  child.pending.erase(0, start);
  // A line without end is cut off rather than allowed to grow without bound.
  if (child.pending.size() > (1u << 20)) {
    lines.push_back(child.pending);
    child.pending.clear();
  }
}

// Closes the pipes and hands the process to the reaper, which kills it at
// kill_at unless it has exited by then.
void ReleaseEngine(ChildEngine& child, int64_t kill_at) {
  if (child.to_fd >= 0) close(child.to_fd);
  if (child.from_fd >= 0) close(child.from_fd);
  child.to_fd = child.from_fd = -1;
  if (child.pid > 0) Dying.push_back({child.pid, kill_at});
  child.pid = -1;
}

// Collects exited processes and kills overdue ones (every one when force is
// set). What is left of a process group goes with its leader.
void ReapEngines(int64_t now, bool force) {
  for (size_t i = 0; i < Dying.size();) {
    pid_t pid = Dying[i].pid;
    bool gone = waitpid(pid, nullptr, WNOHANG) == pid;
    if (!gone && (force || now >= Dying[i].kill_at)) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      gone = true;
    }
    if (gone) {
      kill(-pid, SIGKILL);
      Dying[i] = Dying.back();
      Dying.pop_back();
    } else {
      i++;
    }
  }
}

// Gives released processes until their kill time to quit, then kills them.
void ReapAllEngines() {
  while (!Dying.empty()) {
    ReapEngines(MonotonicMs(), false);
    if (!Dying.empty()) usleep(10000);
  }
}

// ------------------------------------------------------------------ memory

// One reading of an engine process's memory, taken after a game.
struct MemorySample {
  int game;     // number of the game just played
  int slot;     // from 0
  int engine;   // 0 for engine1, 1 for engine2
  long pid;     // the process, which changes when an engine is restarted
  int hash_mb;  // the Hash size of that game, 0 when none was set
  long rss_kb;
  long vmsize_kb;
};
std::vector<MemorySample> MemoryLog;

// Reads the resident and the virtual size from the text of /proc/PID/status
// ("VmRSS:   12345 kB"). False unless both are there.
bool ParseProcStatus(const std::string& text, long& rss_kb, long& vmsize_kb) {
  bool have_rss = false, have_size = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words = SplitWords(text.substr(start, end - start));
    int64_t value = 0;
    if (words.size() >= 2 && ParseCount(words[1], value)) {
      if (words[0] == "VmRSS:") {
        rss_kb = (long)value;
        have_rss = true;
      } else if (words[0] == "VmSize:") {
        vmsize_kb = (long)value;
        have_size = true;
      }
    }
    start = end + 1;
  }
  return have_rss && have_size;
}

bool ReadProcessMemory(pid_t pid, long& rss_kb, long& vmsize_kb) {
  std::string path = "/proc/" + std::to_string((long)pid) + "/status";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return ParseProcStatus(text, rss_kb, vmsize_kb);
}

// Resident size over the run of one engine of one slot.
struct SlotMemory {
  int slot, engine;
  long first_kb, max_kb, last_kb;
  long max_vmsize_kb;
  int samples;
  int processes;  // 1 unless the engine was restarted
};

// In the order slot, engine; only the pairs that have samples.
std::vector<SlotMemory> SummariseSlots(const std::vector<MemorySample>& log) {
  std::vector<SlotMemory> out;
  std::vector<long> last_pid;
  for (const MemorySample& sample : log) {
    size_t i = 0;
    while (i < out.size() && (out[i].slot != sample.slot || out[i].engine != sample.engine)) i++;
    if (i == out.size()) {
      out.push_back(
          {sample.slot, sample.engine, sample.rss_kb, sample.rss_kb, sample.rss_kb, 0, 0, 1});
      last_pid.push_back(sample.pid);
    }
    SlotMemory& m = out[i];
    m.max_kb = std::max(m.max_kb, sample.rss_kb);
    m.max_vmsize_kb = std::max(m.max_vmsize_kb, sample.vmsize_kb);
    m.last_kb = sample.rss_kb;
    m.samples++;
    if (sample.pid != last_pid[i]) m.processes++;
    last_pid[i] = sample.pid;
  }
  std::sort(out.begin(), out.end(), [](const SlotMemory& a, const SlotMemory& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.engine < b.engine;
  });
  return out;
}

// Resident size at one Hash value in each quarter of the run (by game
// number): a leak shows as growth from quarter to quarter at the same Hash.
enum { RUN_PARTS = 4 };
struct HashMemory {
  int hash_mb;
  int samples[RUN_PARTS];
  double mean_kb[RUN_PARTS];  // 0 for a quarter without samples
  long max_kb[RUN_PARTS];
};

// One row per Hash value, in ascending order, for a run of the given number
// of games.
std::vector<HashMemory> SummariseHashes(const std::vector<MemorySample>& log, int games) {
  std::vector<HashMemory> out;
  for (const MemorySample& sample : log) {
    size_t i = 0;
    while (i < out.size() && out[i].hash_mb != sample.hash_mb) i++;
    if (i == out.size()) out.push_back({sample.hash_mb, {}, {}, {}});
    int part = (int)((int64_t)(sample.game - 1) * RUN_PARTS / std::max(games, 1));
    part = std::min(std::max(part, 0), RUN_PARTS - 1);
    HashMemory& h = out[i];
    h.samples[part]++;
    h.mean_kb[part] += sample.rss_kb;
    h.max_kb[part] = std::max(h.max_kb[part], sample.rss_kb);
  }
  for (HashMemory& h : out)
    for (int part = 0; part < RUN_PARTS; part++)
      if (h.samples[part] > 0) h.mean_kb[part] /= h.samples[part];
  std::sort(out.begin(), out.end(),
            [](const HashMemory& a, const HashMemory& b) { return a.hash_mb < b.hash_mb; });
  return out;
}

// The time a process has spent running and waiting for a CPU, from
// /proc/PID/schedstat (pid 0: this process). It tells a late move that the
// machine held up from one the engine spent thinking.
struct SchedSample {
  bool ok = false;
  int64_t run_ns = 0, wait_ns = 0;
};

SchedSample ReadSchedStat(pid_t pid) {
  SchedSample sample;
  std::string path = pid > 0 ? "/proc/" + std::to_string((long)pid) + "/schedstat"
                             : std::string("/proc/self/schedstat");
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return sample;
  long long run = 0, wait = 0;
  sample.ok = std::fscanf(file, "%lld %lld", &run, &wait) == 2;
  std::fclose(file);
  sample.run_ns = run;
  sample.wait_ns = wait;
  return sample;
}

// ------------------------------------------------------------------- games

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
const char* const FAULT_TEXT[] = {"",      "illegal move", "malformed bestmove",
                                  "crash", "hang",         "time forfeit"};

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
EngineStats Stats[2];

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
std::vector<Slot> Slots;

volatile sig_atomic_t Interrupted = 0;

const std::string& EngineName(int engine) {
  return Config.engines[engine].name;
}

void LogLine(const Game& game, int colour, const char* direction, const std::string& line) {
  if (Config.verbose)
    std::fprintf(stderr, "[game %d %s %s] %s %s\n", game.number, colour == WHITE ? "w" : "b",
                 EngineName(game.players[colour].engine).c_str(), direction, line.c_str());
}

const char* ResultText(int result) {
  return result > 0 ? "1-0" : result < 0 ? "0-1" : "1/2-1/2";
}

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
  kept.draining = player.state == STOPPING || player.state == DRAINING;
  if (player.state == THINKING || (player.state == PONDERING && !player.early_bestmove)) {
    LogLine(game, colour, ">", "stop");
    WriteToEngine(player.child, "stop");
    kept.draining = true;
  }
  long rss_kb = 0, vmsize_kb = 0;
  if (!game.aborted && ReadProcessMemory(player.child.pid, rss_kb, vmsize_kb))
    MemoryLog.push_back({game.number, game.slot, player.engine, (long)player.child.pid,
                         game.hash_mb, rss_kb, vmsize_kb});
  kept.child = player.child;
  kept.has_ponder_option = player.has_ponder_option;
  player.child = ChildEngine();
}

// Ends the game. The engine at fault (faulty_colour, or -1) is killed at once;
// the other is kept for the next game with --reuse (once past its uci
// handshake), else told to quit and given a second.
void FinishGame(Game& game, int result, const std::string& reason, const char* termination,
                int faulty_colour) {
  game.finished = true;
  game.result = result;
  game.reason = reason;
  game.termination = termination;
  int64_t now = MonotonicMs();
  for (int colour = 0; colour < 2; colour++) {
    Player& player = game.players[colour];
    player.deadline = 0;
    bool sound = colour != faulty_colour && player.child.to_fd >= 0;
    if (sound && Config.reuse && player.state != WAIT_UCIOK) {
      KeepEngine(game, colour);
      continue;
    }
    if (sound) {
      if (player.state == THINKING || player.state == PONDERING)
        WriteToEngine(player.child, "stop");
      WriteToEngine(player.child, "quit");
    }
    ReleaseEngine(player.child, colour == faulty_colour ? now : now + 1000);
  }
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
  if (game.finished) return;
  int engine = game.players[colour].engine;
  game.fault = fault;
  game.fault_engine = engine;
  game.fault_detail = detail;
  Stats[engine].faults[fault]++;
  const char* termination = fault == FAULT_TIME ? "time forfeit"
                            : fault == FAULT_ILLEGAL || fault == FAULT_MALFORMED
                                ? "rules infraction"
                                : "abandoned";
  FinishGame(game, colour == WHITE ? -1 : 1,
             std::string(FAULT_TEXT[fault]) + " by " + EngineName(engine), termination, colour);
}

// Sends a line; a failed write is the engine's fault. Returns false then.
bool Send(Game& game, int colour, const std::string& line) {
  if (game.finished) return false;
  LogLine(game, colour, ">", line);
  int error = WriteToEngine(game.players[colour].child, line);
  if (error == 0) return true;
  if (error == EAGAIN)
    FaultGame(game, colour, FAULT_HANG, "stopped reading its input");
  else
    FaultGame(game, colour, FAULT_CRASH, std::string("cannot write to it: ") + strerror(error));
  return false;
}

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
  player.last_info_ms = -1;
}

// What the engine and the runner did while a move's clock ran.
std::string DescribeMoveTime(const Player& player) {
  std::string text = std::string(" (clock started at ") + player.clock_reason;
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

// Arms the hang check of the side to move: its clock plus the grace.
void StartClock(Game& game, int colour, int64_t clock_start) {
  Player& player = game.players[colour];
  player.state = THINKING;
  player.clock_start = clock_start;
  player.deadline = clock_start + std::max<int64_t>(game.clock[colour], 0) + Config.grace_ms;
}

// Asks the side to move for a move; its clock runs from clock_start (0: now).
void RequestMove(Game& game, int64_t clock_start) {
  int colour = game.state.pos.side_to_move;
  int64_t used = clock_start ? MonotonicMs() - clock_start : 0;
  if (!clock_start) MarkClock(game.players[colour], "go");
  if (!Send(game, colour, PositionCommand(game, "")) ||
      !Send(game, colour, GoCommand(game, false, used)))
    return;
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
    if (Send(game, colour, "ponderhit")) StartClock(game, colour, MonotonicMs());
  } else {
    // Its clock runs from now: obeying "stop" is part of its own time.
    MarkClock(player, "stop of a missed ponder search");
    Stats[player.engine].ponder_misses++;
    if (!Send(game, colour, "stop")) return;
    player.state = STOPPING;
    player.clock_start = now;
    player.deadline = now + std::max<int64_t>(game.clock[colour], 0) + Config.grace_ms;
  }
}

void OnBestmove(Game& game, int colour, const std::string& line, int64_t now) {
  Player& player = game.players[colour];
  std::vector<std::string> words = SplitWords(line);
  int64_t used = now - player.clock_start;
  int64_t had = game.clock[colour];
  game.clock[colour] -= used;
  if (game.clock[colour] < -Config.tolerance_ms) {
    FaultGame(game, colour, FAULT_TIME,
              "used " + std::to_string(used) + " ms with " + std::to_string(had) + " ms left" +
                  DescribeMoveTime(player));
    return;
  }
  EngineStats& stats = Stats[player.engine];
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
  game.clock[colour] += Config.inc_ms;
  ApplyMove(game.state, move);
  player.state = READY;
  player.deadline = 0;

  int end = AdjudicateGame(game.state, Config.max_plies);
  if (end != END_NONE) {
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
  if (!Send(game, colour, "ucinewgame") || !Send(game, colour, "isready")) return;
  player.state = WAIT_READYOK;
  player.deadline = MonotonicMs() + Config.startup_ms;
}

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
      if (command == "bestmove") BeginNewGame(game, colour);
      break;
    case WAIT_READYOK:
      if (command != "readyok") break;
      player.state = READY;
      player.deadline = 0;
      if (game.players[colour ^ 1].state == READY && !game.started) {
        game.started = true;
        RequestMove(game, 0);
      }
      break;
    case THINKING:
    case STOPPING:
      if (command == "info") {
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
        RequestMove(game, player.clock_start);
      }
      break;
    case PONDERING:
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

void OnEngineEof(Game& game, int colour) {
  Player& player = game.players[colour];
  std::string detail = std::string("closed its output while ") + StateText(player.state);
  int status;
  if (player.child.pid > 0 && waitpid(player.child.pid, &status, WNOHANG) == player.child.pid) {
    kill(-player.child.pid, SIGKILL);
    player.child.pid = -1;
    if (WIFEXITED(status)) detail += ", exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) detail += ", killed by signal " + std::to_string(WTERMSIG(status));
  }
  FaultGame(game, colour, FAULT_CRASH, detail);
}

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
      kept = SlotEngine();
      reused[colour] = true;
    }
  }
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
      if (kept.child.to_fd >= 0) WriteToEngine(kept.child, "quit");
      ReleaseEngine(kept.child, now + 1000);
      kept = SlotEngine();
    }
  }
}

// Runs every game, at most Config.concurrency at a time, each free slot
// taking the next game. Returns false when interrupted.
bool RunGames(std::vector<Game>& games, const std::vector<Opening>& openings) {
  Slots.assign((size_t)Config.concurrency, Slot());
  size_t next = 0;
  while (!Interrupted) {
    std::vector<Game*> active;
    for (size_t s = 0; s < Slots.size(); s++) {
      while (next < games.size() && (Slots[s].game == nullptr || Slots[s].game->finished)) {
        StartGame(games[next], (int)next + 1, (int)s, openings);
        next++;
      }
      if (Slots[s].game != nullptr && !Slots[s].game->finished) active.push_back(Slots[s].game);
    }
    if (active.empty()) break;

    std::vector<pollfd> fds;
    std::vector<std::pair<Game*, int>> owners;
    int64_t now = MonotonicMs();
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
    if (ready < 0 && errno != EINTR) {
      std::perror("gamerunner: poll");
      return false;
    }
    now = MonotonicMs();
    for (size_t i = 0; ready > 0 && i < fds.size(); i++) {
      Game& game = *owners[i].first;
      int colour = owners[i].second;
      if (fds[i].revents == 0 || game.finished) continue;
      std::vector<std::string> lines;
      bool eof;
      ReadFromEngine(game.players[colour].child, lines, eof);
      for (size_t l = 0; l < lines.size() && !game.finished; l++)
        OnEngineLine(game, colour, lines[l], now);
      if (eof && !game.finished) OnEngineEof(game, colour);
    }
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
    slot.game->aborted = true;
    FinishGame(*slot.game, 0, "interrupted", "unterminated", -1);
  }
  ReleaseSlotEngines();
  return !Interrupted;
}

// ----------------------------------------------------------------- results

double EloFromScore(double score) {
  return -400.0 * std::log10(1.0 / score - 1.0);
}

// Elo difference of the score and the half-width of its 95% interval, from
// the spread of the single game scores (HUGE_VAL when the interval reaches
// 0% or 100%). False when the score itself is 0% or 100%.
bool EstimateElo(int wins, int draws, int losses, double& elo, double& margin) {
  int games = wins + draws + losses;
  if (games == 0) return false;
  double score = (wins + 0.5 * draws) / games;
  if (score <= 0.0 || score >= 1.0) return false;
  double variance = (wins * (1 - score) * (1 - score) + draws * (0.5 - score) * (0.5 - score) +
                     losses * score * score) /
                    games;
  double deviation = std::sqrt(variance / games);
  double low = score - 1.96 * deviation, high = score + 1.96 * deviation;
  elo = EloFromScore(score) + 0.0;  // no "-0.0"
  // An interval reaching 0% or 100% has no finite Elo width.
  margin = low <= 0.0 || high >= 1.0 ? HUGE_VAL : (EloFromScore(high) - EloFromScore(low)) / 2;
  return true;
}

int FaultCount(int engine) {
  int total = 0;
  for (int kind = 1; kind < FAULT_KINDS; kind++) total += Stats[engine].faults[kind];
  return total;
}

void PrintSummary(int games_played) {
  const EngineStats& s = Stats[0];
  std::printf("\nGames: %d   %s vs %s: +%d =%d -%d", games_played, EngineName(0).c_str(),
              EngineName(1).c_str(), s.wins, s.draws, s.losses);
  if (games_played > 0)
    std::printf("   score %.1f%%", 100.0 * (s.wins + 0.5 * s.draws) / games_played);
  std::printf("\n");
  double elo, margin;
  char width[32] = "inf";
  if (EstimateElo(s.wins, s.draws, s.losses, elo, margin)) {
    if (!std::isinf(margin)) std::snprintf(width, sizeof(width), "%.1f", margin);
    std::printf("Elo difference: %+.1f +/- %s (95%%)\n", elo, width);
  } else if (games_played > 0) {
    std::printf("Elo difference: %s\n", s.wins > 0 ? "+inf" : s.losses > 0 ? "-inf" : "n/a");
  }
  std::printf("%-32s %12s %12s\n", "", EngineName(0).c_str(), EngineName(1).c_str());
  const char* const rows[] = {"",        "illegal moves", "malformed bestmoves",
                              "crashes", "hangs",         "time losses"};
  for (int kind = 1; kind < FAULT_KINDS; kind++)
    std::printf("%-32s %12d %12d\n", rows[kind], Stats[0].faults[kind], Stats[1].faults[kind]);
  std::printf("%-32s %12d %12d\n", "late moves (within tolerance)", Stats[0].late_moves,
              Stats[1].late_moves);
  std::printf("%-32s %12lld %12lld\n", "least clock left after a move",
              (long long)Stats[0].least_left, (long long)Stats[1].least_left);
  if (Config.ponder_every > 0) {
    std::printf("%-32s %12d %12d\n", "ponderhits", Stats[0].ponder_hits, Stats[1].ponder_hits);
    std::printf("%-32s %12d %12d\n", "ponder misses (stopped)", Stats[0].ponder_misses,
                Stats[1].ponder_misses);
    std::printf("%-32s %12d %12d\n", "bestmoves while pondering", Stats[0].early_ponders,
                Stats[1].early_ponders);
  }
  std::printf("Faults: %d\n", FaultCount(0) + FaultCount(1));
}

// Resident size per slot and engine over the run, and at each Hash value
// by quarter of the run (of the games played, which an interrupted run cuts
// short).
void PrintMemorySummary(int games) {
  if (MemoryLog.empty()) return;
  std::printf("\nMemory after each game (VmRSS, kB)\n");
  std::printf("%-6s %-14s %8s %10s %10s %10s %12s %10s\n", "slot", "engine", "games", "first",
              "max", "last", "max VmSize", "processes");
  for (const SlotMemory& m : SummariseSlots(MemoryLog))
    std::printf("%-6d %-14s %8d %10ld %10ld %10ld %12ld %10d\n", m.slot + 1,
                EngineName(m.engine).c_str(), m.samples, m.first_kb, m.max_kb, m.last_kb,
                m.max_vmsize_kb, m.processes);
  std::printf("Mean VmRSS (kB) at each Hash value by quarter of the run, [largest]\n");
  std::printf("%-8s", "Hash MB");
  for (int part = 0; part < RUN_PARTS; part++) {
    char title[32];
    // The games g with part = (g - 1) * RUN_PARTS / games.
    std::snprintf(title, sizeof(title), "games %d-%d",
                  (part * games + RUN_PARTS - 1) / RUN_PARTS + 1,
                  ((part + 1) * games + RUN_PARTS - 1) / RUN_PARTS);
    std::printf(" %22s", title);
  }
  std::printf(" %10s\n", "last-first");
  for (const HashMemory& h : SummariseHashes(MemoryLog, games)) {
    char label[16];
    std::snprintf(label, sizeof(label), h.hash_mb > 0 ? "%d" : "default", h.hash_mb);
    std::printf("%-8s", label);
    for (int part = 0; part < RUN_PARTS; part++) {
      char cell[32] = "-";
      if (h.samples[part] > 0)
        std::snprintf(cell, sizeof(cell), "%.0f [%ld]", h.mean_kb[part], h.max_kb[part]);
      std::printf(" %22s", cell);
    }
    if (h.samples[0] > 0 && h.samples[RUN_PARTS - 1] > 0)
      std::printf(" %+10.0f", h.mean_kb[RUN_PARTS - 1] - h.mean_kb[0]);
    std::printf("\n");
  }
}

bool WriteMemoryLog() {
  FILE* file = std::fopen(Config.memlog_file.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot write %s\n", Config.memlog_file.c_str());
    return false;
  }
  std::fprintf(file, "game,slot,engine,pid,hash_mb,rss_kb,vmsize_kb\n");
  for (const MemorySample& m : MemoryLog)
    std::fprintf(file, "%d,%d,%d,%ld,%d,%ld,%ld\n", m.game, m.slot + 1, m.engine + 1, m.pid,
                 m.hash_mb, m.rss_kb, m.vmsize_kb);
  std::fclose(file);
  return true;
}

std::string PgnEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

bool WritePgn(const std::vector<Game>& games, size_t count) {
  FILE* file = std::fopen(Config.pgn_file.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "gamerunner: cannot write %s\n", Config.pgn_file.c_str());
    return false;
  }
  char date[16];
  time_t t = time(nullptr);
  strftime(date, sizeof(date), "%Y.%m.%d", localtime(&t));
  char control[64];
  std::snprintf(control, sizeof(control), "%g+%g", Config.time_ms / 1000.0, Config.inc_ms / 1000.0);
  for (size_t i = 0; i < count; i++) {
    const Game& game = games[i];
    const GameState& state = game.state;
    const char* result = game.aborted ? "*" : ResultText(game.result);
    std::fprintf(file, "[Event \"gamerunner\"]\n[Site \"local\"]\n[Date \"%s\"]\n", date);
    std::fprintf(file, "[Round \"%d\"]\n[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n",
                 game.number, PgnEscape(EngineName(game.players[WHITE].engine)).c_str(),
                 PgnEscape(EngineName(game.players[BLACK].engine)).c_str(), result);
    if (game.opening && !game.opening->fen.empty())
      std::fprintf(file, "[SetUp \"1\"]\n[FEN \"%s\"]\n", state.start_fen.c_str());
    std::fprintf(file, "[TimeControl \"%s\"]\n[Termination \"%s\"]\n[PlyCount \"%d\"]\n\n", control,
                 game.termination.c_str(), (int)state.moves.size());
    std::string text;
    size_t column = 0;
    auto add = [&](const std::string& word) {
      if (column + word.size() + 1 > 79) {
        text += "\n";
        column = 0;
      } else if (column > 0) {
        text += " ";
        column++;
      }
      text += word;
      column += word.size();
    };
    int side = state.start_side, number = state.start_fullmove;
    for (size_t m = 0; m < state.san.size(); m++) {
      if (side == WHITE)
        add(std::to_string(number) + ".");
      else if (m == 0)
        add(std::to_string(number) + "...");
      add(state.san[m]);
      if (side == BLACK) number++;
      side ^= 1;
    }
    std::string comment = game.reason;
    if (game.fault != FAULT_NONE) comment += ": " + game.fault_detail;
    std::replace(comment.begin(), comment.end(), '}', ')');
    add("{" + comment + "}");
    add(result);
    std::fprintf(file, "%s\n\n", text.c_str());
  }
  std::fclose(file);
  return true;
}

// -------------------------------------------------------------- command line

void PrintUsage() {
  std::fprintf(
      stderr,
      "usage: gamerunner [--engine1 PATH] [--engine2 PATH] [--name1 NAME] [--name2 NAME]\n"
      "                  [--engine1-opt \"Name=Value\"]... [--engine2-opt \"Name=Value\"]...\n"
      "                  [--cwd1 DIR] [--cwd2 DIR] [--games N] [--time MS] [--inc MS]\n"
      "                  [--openings FILE] [--ponder] [--ponder-every K]\n"
      "                  [--concurrency K] [--reuse] [--hash-cycle MB,MB,...]\n"
      "                  [--memlog FILE] [--pgn FILE] [--tolerance MS] [--grace MS]\n"
      "                  [--startup-timeout MS] [--max-plies N] [--verbose]\n"
      "Both engines default to the tarvik program next to gamerunner.\n"
      "Exit status: 0 no engine faults, 1 faults, 2 bad arguments or interrupted.\n");
}

std::string DefaultEnginePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./tarvik";
  std::string self(buffer, (size_t)n);
  return self.substr(0, self.rfind('/') + 1) + "tarvik";
}

// An absolute path for the engine, so that its working directory does not
// matter; a bare name is looked up in PATH. Empty when nothing executable is
// found.
std::string ResolveEnginePath(const std::string& path) {
  std::vector<std::string> candidates;
  if (path.find('/') != std::string::npos) {
    candidates.push_back(path);
  } else {
    const char* search = getenv("PATH");
    std::string dirs = search ? search : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      candidates.push_back((dir.empty() ? "." : dir) + "/" + path);
      start = end + 1;
    }
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd)) == nullptr) return "";
  for (std::string candidate : candidates) {
    if (candidate[0] != '/') candidate = std::string(cwd) + "/" + candidate;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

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
    bool numeric = ParseCount(value, number);
    if (flag == "--engine1" || flag == "--engine2") {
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
  if (!Config.memlog_file.empty() && !Config.reuse) {
    std::fprintf(stderr, "gamerunner: --memlog needs --reuse\n");
    return false;
  }
  for (int engine = 0; engine < 2; engine++) {
    EngineConfig& config = Config.engines[engine];
    if (config.path.empty()) config.path = DefaultEnginePath();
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
  if (Config.engines[0].name == Config.engines[1].name) {
    Config.engines[0].name += "-1";
    Config.engines[1].name += "-2";
  }
  return true;
}

void OnSignal(int) {
  Interrupted = 1;
}

int RunMain(int argc, char** argv) {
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
  std::printf("%s vs %s: %d games, %lld+%lld ms%s, concurrency %d\n", EngineName(0).c_str(),
              EngineName(1).c_str(), Config.games, (long long)Config.time_ms,
              (long long)Config.inc_ms, extras.c_str(), Config.concurrency);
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

}  // namespace gamerunner

#ifndef GAMERUNNER_NO_MAIN
int main(int argc, char** argv) {
  return gamerunner::RunMain(argc, argv);
}
#endif
