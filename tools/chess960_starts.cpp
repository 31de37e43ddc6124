// The 960 start positions of Chess960 as FEN, in the usual numbering
// (0 to 959, number 518 the standard start), one a line: for perft tables
// and as the openings file of a Chess960 match.
//
// Usage: chess960_starts [--kqkq] [--numbered]
//   --kqkq      castling rights written KQkq (the outermost rooks) instead
//               of by the rooks' files (HAha)
//   --numbered  each line starts with the position's number and a blank
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The back rank of start position n: the light-squared bishop by n mod 4,
// the dark-squared one by the next base-4 digit, the queen on one of the six
// squares left by the next base-6 digit, the knights on two of the five left
// by the rest (0 to 9), and rook, king, rook on the last three squares.
std::string BackRank(int n) {
  std::string rank(8, ' ');
  rank[2 * (n % 4) + 1] = 'B';
  n /= 4;
  rank[2 * (n % 4)] = 'B';
  n /= 4;
  auto place_on_empty = [&rank](int index, char piece) {
    for (int file = 0; file < 8; file++)
      if (rank[file] == ' ' && index-- == 0) {
        rank[file] = piece;
        return;
      }
  };
  place_on_empty(n % 6, 'Q');
  n /= 6;
  static const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                     {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The second knight's index counts the empty squares after the first is
  // placed.
  place_on_empty(knights[n][0], 'N');
  place_on_empty(knights[n][1] - 1, 'N');
  place_on_empty(0, 'R');
  place_on_empty(0, 'K');
  place_on_empty(0, 'R');
  return rank;
}

std::string Lower(std::string text) {
  for (char& c : text) c = (char)(c - 'A' + 'a');
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool kqkq = false, numbered = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--kqkq") == 0) {
      kqkq = true;
    } else if (std::strcmp(argv[i], "--numbered") == 0) {
      numbered = true;
    } else {
      std::fprintf(stderr, "usage: chess960_starts [--kqkq] [--numbered]\n");
      return 2;
    }
  }
  for (int n = 0; n < 960; n++) {
    const std::string rank = BackRank(n);
    std::string rights;
    if (kqkq) {
      rights = "KQkq";
    } else {
      // By file, the king's side first: the rook after the king, then the
      // one before it.
      const size_t king = rank.find('K');
      const std::string files = "ABCDEFGH";
      const char short_rook = files[rank.find('R', king)];
      const char long_rook = files[rank.rfind('R', king)];
      rights = std::string{short_rook, long_rook} + Lower(std::string{short_rook, long_rook});
    }
    if (numbered) std::printf("%d ", n);
    std::printf("%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1\n", Lower(rank).c_str(), rank.c_str(),
                rights.c_str());
  }
  return 0;
}
