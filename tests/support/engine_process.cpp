/*
 * Starts a child program with pipes on its standard input and output, and reads its answers.
 * RunProgram does a whole run in one call, while StartEngine, SendLine, ReadLine and StopEngine
 * share an EngineProcess for a conversation. Both ways start the child through Spawn and collect
 * its exit status through WaitExit. Time limits are deadlines on NowMs, so a wait made of several
 * reads keeps one total limit. StartEngine has to come first, because the other calls use the
 * descriptors and the pid it stores.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// A pipe may take only part of the data, so the loop moves on by what was written. A call
// interrupted by a signal is repeated; any other failure ends the writing without a report, and
// the caller sees it only in the child's output or status.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= n;
  }
}

// An empty path means that the caller supplied the working directory, which is then left alone.
void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

// Starts program with its standard error on error_fd (inherited when -1).
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
          int* to_child, int* from_child, int error_fd = -1) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return -1;
  int pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    if (error_fd >= 0) dup2(error_fd, 2);
    // The pipe ends are copies now. If the child kept in_pipe[1], its own standard input would
    // never reach its end.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    // 127 is the shell's status for a command that could not be run. _exit leaves out the exit
    // handlers and buffered output inherited from the test process.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<std::string> words;
#ifdef TARVIK_EMULATOR
    // A cross-built engine runs under its emulator.
    std::string emulator = TARVIK_EMULATOR;
    // Splits at blanks and drops empty words: "emu  -x" gives "emu" and "-x".
    for (size_t start = 0, end; start < emulator.size(); start = end + 1) {
      end = emulator.find(' ', start);
      if (end == std::string::npos) end = emulator.size();
      if (end > start) words.push_back(emulator.substr(start, end - start));
    }
#endif
    words.push_back(program);
    for (const std::string& a : args) words.push_back(a);
    std::vector<char*> argv;
    // The pointers lead into words, so words must be complete before this loop; a later push_back
    // could move the strings.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // With the child's ends closed here, reading meets end of file and writing fails with EPIPE once
  // the child is gone.
  close(in_pipe[0]);
  close(out_pipe[1]);
  *to_child = in_pipe[1];
  *from_child = out_pipe[0];
  return pid;
}

// waitpid has no time limit, so this polls every two milliseconds. A child still running after the
// deadline is killed and then reaped. That case, a death by signal and a failed wait all give -1.
int WaitExit(int pid, int timeout_ms) {
  long long deadline = NowMs() + timeout_ms;
  int status = 0;
  for (;;) {
    int r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (NowMs() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

}  // namespace

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string RunEngine(const std::string& input, int* exit_status,
                      const std::vector<std::string>& args, const std::string& cwd) {
  return RunProgram(TARVIK_BINARY, input, exit_status, args, cwd, nullptr);
}

std::string RunProgram(const std::string& program, const std::string& input, int* exit_status,
                       const std::vector<std::string>& args, const std::string& cwd,
                       std::string* error_output) {
  signal(SIGPIPE, SIG_IGN);
  // Standard error goes to an unnamed file, read once the program has ended.
  int error_fd = -1;
  if (error_output != nullptr) {
    char name[] = "/tmp/tarvik_stderr_XXXXXX";
    error_fd = mkstemp(name);
    // The file loses its name but lives on until its last descriptor is closed.
    if (error_fd >= 0) unlink(name);
  }
  const std::string scratch = cwd.empty() ? MakeTempDir() : "";
  int to_child = -1, from_child = -1;
  int pid = Spawn(program, args, cwd.empty() ? scratch : cwd, &to_child, &from_child, error_fd);
  if (pid < 0) {
    RemoveTree(scratch);
    if (error_fd >= 0) close(error_fd);
    return "";
  }
  // Write from a second process so a large output cannot block the input.
  int writer = fork();
  if (writer == 0) {
    close(from_child);
    WriteAll(to_child, input.data(), input.size());
    close(to_child);
    _exit(0);
  }
  // The child sees the end of its input only when this copy and the writer's are both closed.
  close(to_child);
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(from_child, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, n);
  }
  close(from_child);
  int status = WaitExit(pid, 60000);
  waitpid(writer, nullptr, 0);
  RemoveTree(scratch);
  if (exit_status) *exit_status = status;
  if (error_fd >= 0) {
    error_output->clear();
    // The child shared this file offset, which now stands behind its last output.
    lseek(error_fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(error_fd, buffer, sizeof(buffer))) > 0) error_output->append(buffer, n);
    close(error_fd);
  }
  return output;
}

bool StartEngine(EngineProcess& engine, const std::string& cwd) {
  signal(SIGPIPE, SIG_IGN);
  engine.scratch_dir = cwd.empty() ? MakeTempDir() : "";
  engine.pid = Spawn(TARVIK_BINARY, {}, cwd.empty() ? engine.scratch_dir : cwd, &engine.to_engine,
                     &engine.from_engine);
  engine.pending.clear();
  // True means that the fork worked; a program that could not be executed shows up later as closed
  // output.
  return engine.pid > 0;
}

void SendLine(EngineProcess& engine, const std::string& line) {
  std::string text = line + "\n";
  WriteAll(engine.to_engine, text.data(), text.size());
}

// Buffered lines are served before the clock is looked at. With "a\nb" pending, the call returns
// "a" and keeps "b" until its newline arrives.
bool ReadLine(EngineProcess& engine, std::string& line, int timeout_ms) {
  long long deadline = NowMs() + timeout_ms;
  for (;;) {
    size_t nl = engine.pending.find('\n');
    if (nl != std::string::npos) {
      line = engine.pending.substr(0, nl);
      engine.pending.erase(0, nl + 1);
      return true;
    }
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p = {engine.from_engine, POLLIN, 0};
    int r = poll(&p, 1, (int)left);
    if (r <= 0) continue;
    char buffer[4096];
    ssize_t n = read(engine.from_engine, buffer, sizeof(buffer));
    if (n <= 0) return false;
    engine.pending.append(buffer, n);
  }
}

// Lines without the prefix are read and dropped, and they all count against the one deadline.
bool WaitForPrefix(EngineProcess& engine, const std::string& prefix, std::string& line,
                   int timeout_ms) {
  long long deadline = NowMs() + timeout_ms;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    if (!ReadLine(engine, line, (int)left)) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
}

// No quit command is sent: the closed input is the signal to end.
int StopEngine(EngineProcess& engine, int timeout_ms) {
  if (engine.to_engine >= 0) close(engine.to_engine);
  engine.to_engine = -1;
  int status = WaitExit(engine.pid, timeout_ms);
  if (engine.from_engine >= 0) close(engine.from_engine);
  engine.from_engine = -1;
  RemoveTree(engine.scratch_dir);
  engine.scratch_dir.clear();
  return status;
}

// An open descriptor marks an engine that StopEngine has not yet handled.
EngineProcess::~EngineProcess() {
  if (pid > 0 && (to_engine >= 0 || from_engine >= 0)) StopEngine(*this, 2000);
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvik_test_XXXXXX";
  // mkdtemp writes the final name into its argument, which must be a writable, null-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  char* dir = mkdtemp(buffer.data());
  return dir ? std::string(dir) : std::string("/tmp");
}
