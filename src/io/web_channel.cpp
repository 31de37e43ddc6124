// The input channel of the WebAssembly build: a byte queue in a shared
// buffer, filled by the page (or, under Node.js, by a thread that reads
// standard input) and emptied here. Reading it is a few atomic loads, so the
// search's poll costs no more than the native readiness test, and waiting for
// input blocks this worker without spinning. The queue itself is
// web_channel.js, linked into the module as a JavaScript library.
#include "io/input.h"

extern "C" {
int tarvik_channel_read(char* buffer, int size);
int tarvik_channel_ready();
void tarvik_channel_wait(int milliseconds);
}

int ReadChannel(char* buffer, int size) {
  return tarvik_channel_read(buffer, size);
}

bool ChannelReady() {
  return tarvik_channel_ready() != 0;
}

void WaitForChannel(int milliseconds) {
  tarvik_channel_wait(milliseconds);
}
