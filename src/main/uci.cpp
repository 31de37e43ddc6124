#include "main/uci.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "eval/evaluate.h"
#include "main/position_commands.h"
#include "options/diagnostics.h"
#include "options/input.h"
#include "options/settings.h"
#include "options/text.h"

Position GamePosition;

namespace {

enum { LINE_SIZE = 4096, WORD_SIZE = 80 };

void UciCommand() {
  std::printf("id name Tarvik 0.17a VQ\n");
  std::printf("id author Orvin Halbek (based on Selvaro by Teodan Marulis)\n");
  std::printf("uciok\n");
}

}  // namespace

void InitEngine() {
  InitBoardTables();
  InitEvalTables();
  SetDefaultSettings();
  InitAttackCache();
  setvbuf(stdout, nullptr, _IONBF, 0);
  SetupFromFen(GamePosition, START_FEN);
}

bool HandleCommandLine(char* line) {
  char* newline = std::strchr(line, '\n');
  if (newline) *newline = 0;
  char command[WORD_SIZE];
  const char* rest = NextWord(line, command, WORD_SIZE);
  if (std::strcmp(command, "uci") == 0) {
    UciCommand();
  } else if (std::strcmp(command, "isready") == 0) {
    std::printf("readyok\n");
  } else if (std::strcmp(command, "position") == 0) {
    PositionCommand(GamePosition, rest);
  } else if (std::strcmp(command, "step") == 0) {
    StepCommand(GamePosition, rest);
  } else if (std::strcmp(command, "print") == 0) {
    PrintPosition(GamePosition);
  } else if (std::strcmp(command, "eval") == 0) {
    PrintEvaluation(GamePosition);
  } else if (std::strcmp(command, "quit") == 0) {
    return false;
  }
  return true;
}

int RunCommandLoop() {
  static char line[LINE_SIZE];
  while (ReadInputLine(line, LINE_SIZE)) {
    if (!HandleCommandLine(line)) return 0;
  }
  return 0;
}
