// The input channel of the native program: descriptor 0, tested for
// readiness with a zero timeout.
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "io/input.h"

int ReadChannel(char* buffer, int size) {
  for (;;) {
    const ssize_t r = read(0, buffer, (size_t)size);
    if (r >= 0) return (int)r;
    if (errno != EINTR) return 0;
  }
}

namespace {

bool ReadyWithin(int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  struct timeval tv = {milliseconds / 1000, (milliseconds % 1000) * 1000};
  return select(1, &set, nullptr, nullptr, &tv) > 0;
}

}  // namespace

bool ChannelReady() {
  return ReadyWithin(0);
}

void WaitForChannel(int milliseconds) {
  ReadyWithin(milliseconds);
}
