// The opening book: the main book read from "bigbook.wtf", the guide book read
// from a file of annotated move lines, the book probe of "go" with its report
// lines and optional verification searches, and the book-building commands
// "split", "feedbook" and "bookdoctor".
#pragma once

#include <cstdint>

#include "board/position.h"

// One (position, move, frequency) record of either book.
struct BookEntry {
  uint64_t key;       // BookKey of the position before the move
  int32_t move;       // Move word
  int32_t frequency;  // times seen plus annotation weights
};

enum {
  MAIN_BOOK_SIZE = 1024000,
  GUIDE_BOOK_SIZE = 48000,
  BOOK_CANDIDATES = 100,  // candidates kept by one probe
};

// Main book, ascending by key (unsigned); entries of one key stand together.
extern BookEntry MainBook[MAIN_BOOK_SIZE];
extern int MainBookCount;

// Guide book, in order of first appearance.
extern BookEntry GuideBook[GUIDE_BOOK_SIZE];
extern int GuideBookCount;

// The key the book files store: the position key without its two low bits.
inline uint64_t BookKey(const Position& pos) {
  return pos.key >> 2;
}

// Reads "bigbook.wtf" into the main book (one entry per line, file order; the
// table starts empty, and stays empty when the file cannot be opened). Lines
// beyond the table's capacity are not read.
void LoadMainBook();

// Reads a guide book file. When the file cannot be opened nothing changes and
// the result is false; otherwise the guide book is replaced by the file's
// entries.
bool LoadGuideBook(const char* path);

// The Book option: records the value as the book name, then reads the guide
// book "books/" + value + ".txt". A value that is empty, longer than 19
// characters, or contains "/" or ".." names no file inside "books/" and is not
// opened.
void SetBookOption(const char* value);

// The book probe of "go" (to be called only with the Analyse option off):
// guide book first, then main book, with every report line. Returns the book
// move, or 0 when the position should be searched.
Move ProbeBook(Position& game);

// The book doctor's probe: the same choice as ProbeBook with fewer report
// lines. Sets *attention when the position deserves a human decision (a rare
// main-book move, or a legal move that transposes into the main book without
// being a book move here); leaves it unchanged otherwise.
Move QuietProbeBook(Position& game, bool* attention);

// Prints "info string missing <move>" for every legal move of the position
// that leads to a position of the main book and is not among the given
// candidates; answers whether it printed anything.
bool ReportMissingBookMoves(Position& pos, const Move* candidates, int count);

// The search behind book verification: returns the score, from the side to
// move's view, of the last of the full-window root searches of the position at
// 1, 2, ..., plies plies. The prober switches Analyse on around every call.
extern int (*BookVerificationSearch)(Position& pos, int plies);

// Stand-in for the verification search until the real search is wired in: the
// static evaluation of the position, whatever the depth.
int PlaceholderVerificationSearch(Position& pos, int plies);

// The random source of the weighted book choice. Every probe seeds the
// generator with BookClock() (milliseconds of the wall clock), then draws
// numbers with BookRandom(). Both default to the engine's own clock (ClockMs
// of io/clock.h) and generator; tests may replace them.
extern long long (*BookClock)();
extern int (*BookRandom)();
void SeedBookRandom(uint32_t seed);
int NextBookRandom();  // 0..32767 from the seeded sequence

// The typed book-building commands.
void SplitCommand();
void FeedBookCommand();
void BookDoctorCommand(Position& game);
