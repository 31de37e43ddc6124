/*
 * Scans the arguments from left to right into a CommandLine that says what to run and which folder
 * to work in. A tool word, a request answered on the spot or an error ends the scan at once. The
 * installed folder is worked out separately and handed in as the default, and entering the chosen
 * folder is a step of its own, so reading the arguments leaves the working directory alone.
 */
#include "main/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char DATA_DIR_OPTION[] = "--data-dir";

void PrintHelp(const std::string& default_data_dir) {
  std::printf(
      "Usage: tarvik [--data-dir DIR] [perft DEPTH [FEN] | bench [DEPTH]]\n"
      "       tarvik --version | --help\n"
      "Without perft or bench, tarvik plays through UCI on standard input and output.\n"
      "  perft DEPTH [FEN]  count the legal move tree to DEPTH\n"
      "  bench [DEPTH]      search the built-in positions and print the node total\n"
      "  --data-dir DIR     read tarvik.ini, personalities/, books/, guidebook.txt,\n"
      "                     bigbook.wtf and lrn.dat from DIR; a DIR without\n"
      "                     tarvik.ini gives power mode\n"
      "Without --data-dir the data folder is %s.\n"
      "At the prompt, besides the UCI commands (uci, isready, setoption,\n"
      "ucinewgame, position, go, stop, ponderhit, quit): help, d (the board and\n"
      "its FEN), print, eval, perft N, go perft N, bench [DEPTH], step MOVES.\n",
      default_data_dir.empty() ? "the working directory" : default_data_dir.c_str());
}

CommandLine Exit(int status) {
  CommandLine line;
  line.action = PROGRAM_EXIT;
  line.exit_status = status;
  return line;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv, const std::string& default_data_dir,
                            const char* version) {
  CommandLine line;
  line.enter_data_dir = !default_data_dir.empty();
  line.data_dir = default_data_dir;
  const size_t option_length = std::strlen(DATA_DIR_OPTION);
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    if (std::strcmp(word, "perft") == 0 || std::strcmp(word, "bench") == 0) {
      // Whatever follows the tool word is left unread for the tool, even a word that looks like an
      // option.
      line.action = PROGRAM_TOOL;
      line.tool_index = i;
      return line;
    }
    if (std::strcmp(word, "--version") == 0) {
      std::printf("tarvik %s\n", version);
      return Exit(0);
    }
    if (std::strcmp(word, "--help") == 0) {
      PrintHelp(default_data_dir);
      return Exit(0);
    }
    if (std::strcmp(word, DATA_DIR_OPTION) == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "tarvik: %s needs a folder\n", DATA_DIR_OPTION);
        return Exit(2);
      }
      // A later --data-dir replaces an earlier one, and either replaces the default.
      line.enter_data_dir = true;
      line.data_dir = argv[++i];
      continue;
    }
    // The character after the prefix must be '=', so a longer word such as --data-dirs falls
    // through to the unknown-argument error.
    if (std::strncmp(word, DATA_DIR_OPTION, option_length) == 0 && word[option_length] == '=') {
      line.enter_data_dir = true;
      line.data_dir = word + option_length + 1;
      continue;
    }
    std::fprintf(stderr, "tarvik: unknown argument \"%s\" (tarvik --help lists them)\n", word);
    return Exit(2);
  }
  return line;
}

std::string InstalledDataDir(const char* relative_dir) {
  if (relative_dir[0] == '/') return relative_dir;
  char program[4096];
  // readlink writes no terminating NUL, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", program, sizeof(program) - 1);
  if (n <= 0) return "";
  program[n] = 0;
  std::string folder(program, std::strrchr(program, '/') - program);
  // Each leading ".." step drops the last part of the folder, so that the
  // path reads plainly in messages.
  while (std::strncmp(relative_dir, "../", 3) == 0) {
    // For /usr/bin/tarvik and ../share/games/tarvik, folder goes from /usr/bin to /usr and the
    // result is /usr/share/games/tarvik. Once folder is empty, further ".." steps stay in the
    // path.
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder.erase(slash);
    relative_dir += 3;
  }
  return folder + "/" + relative_dir;
}

bool EnterDataDir(const std::string& folder) {
  if (chdir(folder.c_str()) == 0) return true;
  std::fprintf(stderr, "tarvik: cannot use the data folder \"%s\": %s\n", folder.c_str(),
               std::strerror(errno));
  return false;
}
