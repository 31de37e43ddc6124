/*
 * Runs engines as child processes and measures them through /proc. SpawnEngine fills a ChildEngine
 * with a pid and two non-blocking pipe ends, which WriteToEngine and ReadFromEngine use until
 * ReleaseEngine closes them and moves the pid to the shared list Dying. From then on the process
 * belongs to the reaper: ReapEngines has to be called repeatedly, or ReapAllEngines once at the
 * end, for it to be collected. A path should go through ResolveEnginePath first, because the child
 * changes directory before it starts the program.
 */
#include "gamerunner/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "gamerunner/text.h"

namespace gamerunner {

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::vector<DyingProcess> Dying;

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
    // A failure here or in execl comes after the fork, so SpawnEngine still returns true; it shows
    // up later as the end of the engine's output.
    if (!config.cwd.empty() && chdir(config.cwd.c_str()) != 0) _exit(127);
    execl(config.path.c_str(), config.path.c_str(), (char*)nullptr);
    _exit(127);
  }
  // Parent and child both set the group, so it exists whichever of them runs first.
  setpgid(pid, pid);
  // The parent must drop the child's ends: with its own copy of the write end open, it would never
  // read an end of output.
  close(in_pipe[0]);
  close(out_pipe[1]);
  child.pid = pid;
  child.to_fd = in_pipe[1];
  child.from_fd = out_pipe[0];
  child.pending.clear();
  // This affects the runner's ends only; the engine's standard input and output stay blocking.
  fcntl(child.to_fd, F_SETFL, O_NONBLOCK);
  fcntl(child.from_fd, F_SETFL, O_NONBLOCK);
  return true;
}

int WriteToEngine(ChildEngine& child, const std::string& line) {
  if (child.to_fd < 0) return EPIPE;
  std::string data = line + "\n";
  size_t done = 0;
  // One limit of two seconds covers the whole line, however many partial writes it takes.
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
      // A closed pipe is reported as EPIPE only while the runner ignores or handles SIGPIPE; by
      // default the signal would end the runner.
      return n < 0 ? errno : EPIPE;
    }
  }
  return 0;
}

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
    // An empty pipe is no end of output. Lines read before the end are still split below, so a
    // call can deliver lines and eof together.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof = true;
    break;
  }
  size_t start = 0, end;
  // With "readyok\r\nbest" pending, "readyok" is delivered and "best" stays until its line end
  // arrives.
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

void ReleaseEngine(ChildEngine& child, int64_t kill_at) {
  if (child.to_fd >= 0) close(child.to_fd);
  if (child.from_fd >= 0) close(child.from_fd);
  child.to_fd = child.from_fd = -1;
  if (child.pid > 0) Dying.push_back({child.pid, kill_at});
  // With the pid and both descriptors at -1, a second release does nothing and later writes get
  // EPIPE.
  child.pid = -1;
}

void ReapEngines(int64_t now, bool force) {
  for (size_t i = 0; i < Dying.size();) {
    pid_t pid = Dying[i].pid;
    bool gone = waitpid(pid, nullptr, WNOHANG) == pid;
    if (!gone && (force || now >= Dying[i].kill_at)) {
      kill(-pid, SIGKILL);
      // The group may be missing if setpgid failed, so the leader is also killed by its own pid.
      kill(pid, SIGKILL);
      // This wait blocks, but only for a process that has just been sent SIGKILL.
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      gone = true;
    }
    if (gone) {
      // A leader that exited by itself can leave children running in its group.
      kill(-pid, SIGKILL);
      // The last entry fills the gap and i stays, so the moved entry is examined next.
      Dying[i] = Dying.back();
      Dying.pop_back();
    } else {
      i++;
    }
  }
}

void ReapAllEngines() {
  while (!Dying.empty()) {
    ReapEngines(MonotonicMs(), false);
    if (!Dying.empty()) usleep(10000);
  }
}

// Either size may already be stored when the result is false, so use them only on true.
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

// The counters run from the start of the process, so the time for one move is the difference of
// two samples, both with ok set.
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

std::string DefaultEnginePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./tarvik";
  std::string self(buffer, (size_t)n);
  // A runner at /opt/x/gamerunner gives /opt/x/tarvik.
  return self.substr(0, self.rfind('/') + 1) + "tarvik";
}

std::string ResolveEnginePath(const std::string& path) {
  std::vector<std::string> candidates;
  if (path.find('/') != std::string::npos) {
    candidates.push_back(path);
  } else {
    const char* search = getenv("PATH");
    std::string dirs = search ? search : "/usr/bin:/bin";
    size_t start = 0;
    // The <= keeps an empty last item: "/usr/bin:" yields /usr/bin and then the current directory,
    // which an empty PATH item stands for.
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
    // Directories usually pass the X_OK test too, so only regular files are accepted; the first
    // match wins, as in a shell.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

}  // namespace gamerunner
