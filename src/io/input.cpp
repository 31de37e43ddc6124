#include "io/input.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bytes taken from the channel and not yet read as lines.
char Pending[65536];
int PendingStart = 0, PendingEnd = 0;
bool InputEnded = false;

// The next input byte, or -1 at end of input.
int ReadInputByte() {
  if (PendingStart == PendingEnd) {
    if (InputEnded) return -1;
    const int n = ReadChannel(Pending, (int)sizeof(Pending));
    if (n <= 0) {
      InputEnded = true;
      return -1;
    }
    PendingStart = 0;
    PendingEnd = n;
  }
  return (unsigned char)Pending[PendingStart++];
}

// Drops the carriage returns at the end of a line and turns tabs into blanks.
// Returns the new length.
size_t CleanLine(char* text, size_t length) {
  while (length > 0 && text[length - 1] == '\r') length--;
  text[length] = 0;
  for (size_t i = 0; i < length; i++)
    if (text[i] == '\t') text[i] = ' ';
  return length;
}

char* CommandBuffer = nullptr;
size_t CommandCapacity = 0;

// Makes room for at least need bytes; false when the memory is not there.
bool Reserve(size_t need) {
  if (need <= CommandCapacity) return true;
  size_t capacity = CommandCapacity == 0 ? 4096 : CommandCapacity;
  while (capacity < need) capacity *= 2;
  char* grown = (char*)std::realloc(CommandBuffer, capacity);
  if (grown == nullptr) return false;
  CommandBuffer = grown;
  CommandCapacity = capacity;
  return true;
}

}  // namespace

char* ReadCommandLine() {
  if (!Reserve(4096)) return nullptr;
  size_t n = 0;
  bool got_any = false, too_long = false;
  for (;;) {
    const int c = ReadInputByte();
    if (c < 0) break;
    got_any = true;
    if (c == '\n') break;
    if (too_long) continue;
    if (n + 1 >= MAX_COMMAND_LINE || !Reserve(n + 2)) {
      too_long = true;
      continue;
    }
    CommandBuffer[n++] = (char)c;
  }
  if (!got_any) return nullptr;
  if (too_long) n = 0;
  CleanLine(CommandBuffer, n);
  return CommandBuffer;
}

bool InputPending() {
  return PendingStart != PendingEnd || InputEnded || ChannelReady();
}

bool ReadInputLine(char* buffer, int size) {
  int n = 0;
  bool got_any = false;
  while (n < size - 1) {
    const int c = ReadInputByte();
    if (c < 0) break;
    got_any = true;
    if (c == '\n') break;
    buffer[n++] = (char)c;
  }
  CleanLine(buffer, (size_t)n);
  return got_any;
}
