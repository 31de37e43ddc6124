// Drives the built engine program as a child process through its standard
// input and output, the way a GUI does.
#pragma once

#include <string>
#include <vector>

// Runs the engine with the given arguments, feeds it the whole input and
// closes its standard input; returns everything it printed on standard
// output. exit_status receives the exit status (or -1 when it did not exit
// normally). The working directory is cwd when it is not empty, otherwise a
// fresh empty folder removed afterwards.
std::string RunEngine(const std::string& input, int* exit_status = nullptr,
                      const std::vector<std::string>& args = {}, const std::string& cwd = "");

// The same for any program (through the emulator in a cross build); what it
// writes on standard error goes to error_output when that is not null.
std::string RunProgram(const std::string& program, const std::string& input, int* exit_status,
                       const std::vector<std::string>& args, const std::string& cwd,
                       std::string* error_output);

// An engine process kept running for a conversation. One still running when
// it goes out of scope (an assertion may end a test early) is stopped.
struct EngineProcess {
  int pid = -1;
  int to_engine = -1;
  int from_engine = -1;
  std::string pending;      // output read but not yet returned as lines
  std::string scratch_dir;  // the fresh working directory, removed by StopEngine

  EngineProcess() = default;
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;
  ~EngineProcess();
};

// Starts the engine in cwd, or in a fresh empty folder when cwd is empty.
bool StartEngine(EngineProcess& engine, const std::string& cwd = "");
void SendLine(EngineProcess& engine, const std::string& line);
// Reads the next output line; false when none arrives within timeout_ms or the
// engine closed its output.
bool ReadLine(EngineProcess& engine, std::string& line, int timeout_ms);
// Reads lines until one starts with prefix; returns it in line.
bool WaitForPrefix(EngineProcess& engine, const std::string& prefix, std::string& line,
                   int timeout_ms);
// Closes the engine's input and waits for it; returns its exit status.
// Removes the folder StartEngine made for it.
int StopEngine(EngineProcess& engine, int timeout_ms = 10000);

// Milliseconds of a monotonic clock.
long long NowMs();

// A fresh empty directory for a test's files, inside TMPDIR (the test run's
// own folder, removed when the run ends) or else /tmp.
std::string MakeTempDir();
