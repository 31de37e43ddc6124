// Personality files on arbitrary contents. The input holds up to four files,
// separated by lines "-----": "personalities/p0.txt" to "p3.txt" (so that
// one may name another as Strength or Style). After "p0" is read, a middle
// game position is set up (so that its material counts the new piece values)
// and the evaluation and a one- or two-ply search run with the settings. A
// Hash value is cut to one digit, as in the command target.
#include "fuzz_util.h"
#include "uci/personality.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInitOnce();
  FuzzResetEngine();
  const std::vector<std::string> sections = FuzzSplitSections(data, size, "-----", 4);
  for (size_t i = 0; i < 4; i++) {
    const std::string name = "personalities/p" + std::to_string(i) + ".txt";
    if (i < sections.size()) {
      std::string text;
      for (const std::string& line :
           FuzzSplitLines(reinterpret_cast<const uint8_t*>(sections[i].data()), sections[i].size()))
        text += FuzzSmallHash(line) + "\n";
      FuzzWriteFile(text, name.c_str());
    } else {
      FuzzRemoveFile(name.c_str());
    }
  }
  ReadPersonalityFile("p0");
  char position[] =
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  HandleCommandLine(position);
  char eval[] = "eval";
  HandleCommandLine(eval);
  char go_two[] = "go depth 2";
  char go_one[] = "go depth 1";
  HandleCommandLine(size % 2 ? go_two : go_one);
  std::fflush(stdout);
  return 0;
}
