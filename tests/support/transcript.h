// Reading an engine's protocol output in tests: lines, prefixes, and the
// waits an interface does for a search to answer.
#pragma once

#include <string>
#include <vector>

#include "support/engine_process.h"

std::vector<std::string> Lines(const std::string& text);
bool StartsWith(const std::string& s, const std::string& prefix);

// Reads everything up to and including the bestmove line into lines; false
// when it does not arrive within timeout_ms.
bool ReadSearch(EngineProcess& e, std::vector<std::string>& lines, int timeout_ms);

// Sends the commands (ending with a go) to a fresh engine and returns all it
// prints up to its bestmove. Input stays open meanwhile: an engine whose
// input ends stops at its next poll, as an interface that has gone away.
std::string RunSearch(const std::string& commands);

// Reads whatever arrives for ms (into seen, when given); false when a
// bestmove line is among it.
bool NoBestmoveFor(EngineProcess& e, int ms, std::vector<std::string>* seen = nullptr);

// Sends "stop" and returns the bestmove line that answers it ("" when none
// arrives within five seconds).
std::string StopSearch(EngineProcess& e);
