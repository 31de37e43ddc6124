/*
 * Turns the system's time of day into one microsecond count.
 */
#include "io/clock.h"

#include <sys/time.h>

long long ClockMicroseconds() {
  timeval now;
  gettimeofday(&now, nullptr);
  return (long long)now.tv_sec * 1000000 + now.tv_usec;
}
