// Pieces shared by the files of the book folder; nothing outside it uses them.
#pragma once

#include "book/book.h"
#include "io/text.h"

// One candidate of a probe: the move and its working weight (64 bits, so that
// frequencies near the int limit plus the probe's offsets cannot overflow).
struct BookCandidate {
  Move move;
  int64_t weight;
};

// Weight that a guide-book word adds to its entry, by its annotation marks.
int GuideWordWeight(const char* word);

// Adds without signed overflow: frequencies wrap around like 32-bit sums.
inline int32_t AddFrequency(int32_t frequency, int32_t weight) {
  return (int32_t)((uint32_t)frequency + (uint32_t)weight);
}

// Plays a book move on a scratch position and starts its key history afresh
// after an irreversible move.
void PlayBookMove(Position& pos, Move move);

// Room for the longest line of a file of move lines (a feed file's line has up
// to 2039 characters, the guide book's 249), and so for any word of one.
enum { MOVE_LINE_SIZE = 2040 };

// Walks one line of a guide or feed file: reads its words as moves from the
// start position, and for each that is a legal move there calls
// visit(position before the move, move, word) and plays it. The walk ends at
// the line's end or at the first word that is no legal move.
template <typename Visit>
void WalkMoveLine(const char* line, Visit visit) {
  Position scratch;
  SetupFromFen(scratch, START_FEN);
  char word[MOVE_LINE_SIZE];
  for (;;) {
    line = NextWord(line, word, sizeof(word));
    if (word[0] == 0) return;
    const Move move = TextToMove(scratch, word);
    if (!IsLegalMove(scratch, move)) return;
    visit(scratch, move, word);
    PlayBookMove(scratch, move);
  }
}

// Guide-book step of a probe. *found tells whether the guide book knows the
// position; when it does, the result is final (0 when no candidate has a
// positive weight).
Move GuideBookStep(Position& game, bool quiet, bool* found);

// Runs BookVerificationSearch with Analyse switched on, and off afterwards.
int RunVerificationSearch(Position& pos, int plies);

// Judges one main-book candidate of positive weight with verification on:
// prints the verdict (unless quiet) and replaces the weight. top is the
// largest frequency of the probe, threshold the rarity threshold.
void JudgeBookCandidate(Position& game, BookCandidate& candidate, int floor, int64_t top,
                        int64_t threshold, bool quiet, bool* attention);
