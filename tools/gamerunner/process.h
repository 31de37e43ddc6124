// Engine processes and the clock: starting an engine, talking to it through
// non-blocking pipes, ending it, and what /proc tells about its memory and
// its time on a CPU.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gamerunner {

// Milliseconds of a monotonic clock.
int64_t MonotonicMs();

// How to start one engine and what to set up after "uciok".
struct EngineConfig {
  std::string path;
  std::string name;
  std::string cwd;
  std::vector<std::string> options;  // "Name=Value" or "Name" for a button
};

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
extern std::vector<DyingProcess> Dying;

// Starts the engine in its own process group (so a script engine's children
// can be killed with it) with pipes that no other engine inherits.
bool SpawnEngine(const EngineConfig& config, ChildEngine& child);

// Writes one line. Returns 0, or EPIPE when the engine's input is closed, or
// EAGAIN when the engine has stopped reading (its pipe stays full).
int WriteToEngine(ChildEngine& child, const std::string& line);

// Reads what the engine has written; complete lines go to lines (without the
// line end). eof is set when its output is closed.
void ReadFromEngine(ChildEngine& child, std::vector<std::string>& lines, bool& eof);

// Closes the pipes and hands the process to the reaper, which kills it at
// kill_at unless it has exited by then.
void ReleaseEngine(ChildEngine& child, int64_t kill_at);

// Collects exited processes and kills overdue ones (every one when force is
// set). What is left of a process group goes with its leader.
void ReapEngines(int64_t now, bool force);

// Gives released processes until their kill time to quit, then kills them.
void ReapAllEngines();

// Reads the resident and the virtual size from the text of /proc/PID/status
// ("VmRSS:   12345 kB"). False unless both are there.
bool ParseProcStatus(const std::string& text, long& rss_kb, long& vmsize_kb);

// The same read from /proc/PID/status of a live process.
bool ReadProcessMemory(pid_t pid, long& rss_kb, long& vmsize_kb);

// The time a process has spent running and waiting for a CPU, from
// /proc/PID/schedstat (pid 0: this process). It tells a late move that the
// machine held up from one the engine spent thinking.
struct SchedSample {
  bool ok = false;
  int64_t run_ns = 0, wait_ns = 0;
};

SchedSample ReadSchedStat(pid_t pid);

// The tarvik program next to the running gamerunner.
std::string DefaultEnginePath();

// An absolute path for the engine, so that its working directory does not
// matter; a bare name is looked up in PATH. Empty when nothing executable is
// found.
std::string ResolveEnginePath(const std::string& path);

}  // namespace gamerunner
