// The engine's one clock: the wall clock, read in microseconds. The search's
// time control and progress lines, the book's random seed and the timings of
// bench and perft all come from it.
#pragma once

// Microseconds since 1970.
long long ClockMicroseconds();

// The same clock in whole milliseconds, the unit of the time control.
inline long long ClockMs() {
  return ClockMicroseconds() / 1000;
}
