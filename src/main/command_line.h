// The program's command line: options first, then at most one tool word
// ("perft" or "bench") with that tool's own arguments.
#pragma once

#include <string>

// What the program does once the command line is read.
enum ProgramAction {
  PROGRAM_ENGINE,  // the UCI loop
  PROGRAM_TOOL,    // a command-line tool; its word is argv[tool_index]
  PROGRAM_EXIT     // already done (--version, --help, an error): exit_status
};

struct CommandLine {
  ProgramAction action = PROGRAM_ENGINE;
  int tool_index = 0;
  int exit_status = 0;
  bool enter_data_dir = false;  // false: work in the working directory
  std::string data_dir;
};

// Reads the command line. default_data_dir is the folder the program works
// in without --data-dir (empty: the working directory). Prints the version
// or the help text for --version and --help, and one line on standard error
// for a word it does not know or an option without its value (exit status
// 2); nothing else happens then.
CommandLine ReadCommandLine(int argc, char** argv, const std::string& default_data_dir,
                            const char* version);

// The data folder of an installed program: relative_dir (a path from the
// folder that holds the running program, such as "../share/games/tarvik")
// resolved against the program's own location, so that the installed tree
// works wherever its prefix is. An absolute relative_dir is returned as it
// is; empty when the program's location cannot be read.
std::string InstalledDataDir(const char* relative_dir);

// Makes folder the working directory, where the engine finds its files.
// False, after one line on standard error, when that is not possible.
bool EnterDataDir(const std::string& folder);
