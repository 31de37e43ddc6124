/*
 * Turns the search's state into UCI text lines on standard output. Times count from
 * TimeControl.start_time, node counts and rates come from TotalNodes and NodeRate, and internal
 * depths are divided by DEPTH_UNIT before printing. Only ReportProgress changes search state: it
 * keeps its timing and the last announced move in ThisSearcher, while the other routines just
 * format what they are given or read.
 */
#include "search/report.h"

#include <cassert>
#include <cstdio>

#include "board/position.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

int SearchReporting = 1;

namespace {

inline int ElapsedMs() {
  return (int)(ClockMs() - TimeControl.start_time);
}

}  // namespace

// pv ends at its first zero move, and depth is in internal units. A multipv of 0 leaves that field
// out of the line.
void PrintSearchInfo(const Position& pos, int depth, int score, const Move* pv, int multipv) {
  if (!SearchReporting) return;
  // Six characters per move: up to five of text and the blank after it.
  char text[PV_SIZE * 6 + 1];
  int len = 0;
  // Stopping at PV_SIZE - 1 moves keeps the text and its terminator inside the buffer. Every move
  // is written against the unchanged pos, which is not advanced along the line.
  for (int i = 0; i < PV_SIZE - 1 && pv[i] != 0; i++) {
    MoveToText(pos, pv[i], text + len);
    while (text[len] != 0) len++;
    text[len++] = ' ';
  }
  text[len] = 0;
  const char* kind = "cp";
  int value = score;
  if (IsMateScore(score)) {
    kind = "mate";
    // Plies become full moves, negative when the side to move is mated: SCORE_MATE - 3 gives 4 / 2
    // = 2, and 4 - SCORE_MATE gives -4 / 2 = -2.
    value = score > 0 ? (SCORE_MATE + 1 - score) / 2 : (-score - SCORE_MATE) / 2;
  }
  int elapsed = ElapsedMs();
  char index[24] = "";
  if (multipv > 0) std::snprintf(index, sizeof index, " multipv %d", multipv);
  std::printf("info depth %d%s time %d nodes %llu nps %lu score %s %d pv %s\n", depth / DEPTH_UNIT,
              index, elapsed, (unsigned long long)TotalNodes(), NodeRate(elapsed), kind, value,
              text);
}

void ReportProgress() {
  if (!SearchReporting) return;
  Searcher& me = ThisSearcher;
  const long long now = ClockMs();
  const long long elapsed = now - TimeControl.start_time;
  if (elapsed < PROGRESS_INTERVAL_MS || now - me.last_progress < PROGRESS_INTERVAL_MS) return;
  me.last_progress = now;
  // current_move is a root move, so it is written against the root position and not the node the
  // search has reached. Zero means none has started.
  if (me.current_move != 0 && me.current_move != me.announced_move) {
    char move[6];
    MoveToText(*me.root, me.current_move, move);
    std::printf("info depth %d currmove %s currmovenumber %d\n", me.root_depth / DEPTH_UNIT, move,
                me.current_move_number);
    me.announced_move = me.current_move;
  }
  std::printf("info nodes %llu nps %lu time %d hashfull %d\n", (unsigned long long)TotalNodes(),
              NodeRate((int)elapsed), (int)elapsed, TransHashfull());
}

void ReportNoLegalMove(bool in_check) {
  if (!SearchReporting) return;
  std::printf(in_check ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
}

void ReportNodeRate() {
  if (!SearchReporting) return;
  int elapsed = ElapsedMs();
  std::printf("info time %d nodes %llu nps %lu \n", elapsed, (unsigned long long)TotalNodes(),
              NodeRate(elapsed));
}

void ReportIterationStart() {
  if (!SearchReporting) return;
  std::printf("info depth %d \n", ThisSearcher.root_depth / DEPTH_UNIT);
  ReportNodeRate();
}

void ReportSaving(int ms) {
  if (!SearchReporting) return;
  std::printf("info string saving %d ms \n", ms);
}

void ReportBestMove(const Position& pos, const Move* line) {
  // The move sent must be one the interface can play.
  assert(line[0] == 0 || IsLegalMove(pos, line[0]));
  if (!SearchReporting) return;
  if (Options.user_mode == USER_NORMAL)
    std::printf("info string Searched by Tarvik, level %s, style %s\n", CurrentLevelName(),
                CurrentStyleName());
  if (line[0] == 0) {
    // No legal move: the null move of the protocol.
    std::printf("bestmove 0000\n");
    return;
  }
  char best[6], ponder[6];
  MoveToText(pos, line[0], best);
  // The second move is looked at only after the first is known to exist, since a zero ends the
  // line.
  if (line[1] != 0) {
    MoveToText(pos, line[1], ponder);
    std::printf("bestmove %s ponder %s\n", best, ponder);
  } else {
    std::printf("bestmove %s\n", best);
  }
}

void ReportBookMove(const Position& pos, Move move, int score) {
  if (!SearchReporting) return;
  char text[6];
  MoveToText(pos, move, text);
  std::printf("info depth 0 score cp %d pv %s\n", score, text);
  std::printf("bestmove %s\n", text);
}
