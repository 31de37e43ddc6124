/*
 * Sends commands to an engine process and reads its output line by line until a bestmove line or a
 * deadline ends the wait.
 */
#include "support/transcript.h"

#include <gtest/gtest.h>

#include <sstream>

// A final newline adds no empty entry, but blank lines inside count: "a\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  // compare clamps to the length of s, so a shorter s is simply unequal.
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool ReadSearch(EngineProcess& e, std::vector<std::string>& lines, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  std::string line;
  for (;;) {
    // Each read gets only the time left, so steady info output cannot stretch the total wait.
    const long long left = deadline - NowMs();
    if (left <= 0 || !ReadLine(e, line, (int)left)) return false;
    lines.push_back(line);
    if (StartsWith(line, "bestmove")) return true;
  }
}

bool NoBestmoveFor(EngineProcess& e, int ms, std::vector<std::string>* seen) {
  std::string line;
  const long long deadline = NowMs() + ms;
  while (NowMs() < deadline) {
    // Short slices let a silent engine be polled until the deadline.
    if (!ReadLine(e, line, 50)) continue;
    if (seen) seen->push_back(line);
    if (StartsWith(line, "bestmove")) return false;
  }
  return true;
}

std::string StopSearch(EngineProcess& e) {
  SendLine(e, "stop");
  std::string line;
  return WaitForPrefix(e, "bestmove", line, 5000) ? line : "";
}

std::string RunSearch(const std::string& commands) {
  EngineProcess e;
  if (!StartEngine(e)) return "";
  for (const std::string& line : Lines(commands)) SendLine(e, line);
  std::vector<std::string> lines;
  // A non-fatal check, so StopEngine still runs after a timeout and the partial output is
  // returned.
  EXPECT_TRUE(ReadSearch(e, lines, 120000)) << commands;
  StopEngine(e);
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}
