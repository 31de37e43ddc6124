/*
 * Fetches lines with one-byte reads and polls the same descriptor, keeping no state between calls.
 */
#include "options/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

bool ReadInputLine(char* buffer, int size) {
  int n = 0;
  bool got_any = false;
  while (n < size - 1) {
    char c;
    ssize_t r = read(0, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got_any = true;
    if (c == '\n') break;
    buffer[n++] = c;
  }
  buffer[n] = 0;
  // True for an empty line too, since its newline was read.
  return got_any;
}

bool InputPending() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  struct timeval tv = {0, 0};
  // The zero timeout makes select return at once.
  return select(1, &set, nullptr, nullptr, &tv) > 0;
}
