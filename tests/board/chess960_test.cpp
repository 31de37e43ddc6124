// Chess960: perft against the reference table (made from Stockfish by
// tools/chess960_perft.sh), every field and key exact through make and
// unmake, the castling field's forms, and castling moves as text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/board_test_util.h"
#include "board/perft.h"
#include "support/case_names.h"

namespace {

struct TableLine {
  std::string fen;
  int depth;
  uint64_t nodes;
};

// "FEN;DEPTH;NODES" lines: the 960 start positions, then the positions aimed
// at the castling rules.
std::vector<TableLine> ReferenceTable() {
  std::ifstream in(std::string(TARVIK_TEST_DATA_DIR) + "/board/chess960_perft.txt");
  std::vector<TableLine> table;
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find(';'), b = line.rfind(';');
    if (a == std::string::npos || a == b) continue;
    table.push_back({line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
                     std::stoull(line.substr(b + 1))});
  }
  return table;
}

Position Setup960(const std::string& fen) {
  Position pos;
  EXPECT_TRUE(SetupFromFen(pos, fen.c_str(), true)) << fen;
  return pos;
}

// The table's first 960 lines are the start positions, the rest the
// castling cases: two tests, so that a parallel run splits them.
void ExpectTableCounts(size_t from, size_t to) {
  const std::vector<TableLine> table = ReferenceTable();
  ASSERT_EQ(table.size(), 960u + 18u) << "tests/board/chess960_perft.txt";
  for (size_t i = from; i < to && i < table.size(); i++) {
    Position pos = Setup960(table[i].fen);
    EXPECT_EQ(Perft(pos, table[i].depth), table[i].nodes) << table[i].fen;
  }
}

TEST(Chess960Perft, EveryStartPositionMatchesTheReference) {
  ExpectTableCounts(0, 960);
}

TEST(Chess960Perft, TheCastlingCasesMatchTheReference) {
  ExpectTableCounts(960, 960 + 18);
}

// Equal in every field; history entries beyond history_len don't count.
bool SamePosition(const Position& a, const Position& b) {
  if (std::memcmp(&a, &b, offsetof(Position, history_keys)) != 0) return false;
  return std::memcmp(a.history_keys, b.history_keys, a.history_len * sizeof(uint64_t)) == 0;
}

// A right held means its king and rook stand on the rule's squares.
std::string CheckRights(const Position& pos) {
  for (const CastlingRule& rule : pos.castling.rules)
    if ((pos.castle_flags & rule.right) &&
        (pos.board[rule.king_from] != MakePiece(rule.colour, KING) ||
         pos.board[rule.rook_from] != MakePiece(rule.colour, ROOK)))
      return std::string("right ") + rule.letter + " without its king and rook";
  return "";
}

// Perft that makes every move to the leaves and checks, after each make,
// every incremental field and the key against their recomputation, the key
// KeyAfterMove predicted and the rights, and after each unmake the position
// exactly as before.
uint64_t CheckedPerft(Position& pos, int depth, const std::string& fen) {
  if (depth == 0) return 1;
  uint64_t nodes = 0;
  for (Move m : LegalMoves(pos)) {
    const Position before = pos;
    const uint64_t predicted = KeyAfterMove(pos, m);
    UndoInfo undo;
    MakeMove(pos, m, undo);
    EXPECT_EQ(CheckIncrementalFields(pos), "") << fen << " " << m;
    EXPECT_EQ(pos.key, predicted) << fen << " " << m;
    EXPECT_EQ(CheckRights(pos), "") << fen << " " << m;
    nodes += CheckedPerft(pos, depth - 1, fen);
    UnmakeMove(pos, m, undo);
    EXPECT_TRUE(SamePosition(pos, before)) << fen << " " << m;
    if (::testing::Test::HasFailure()) return nodes;
  }
  return nodes;
}

TEST(Chess960Perft, MakeAndUnmakeKeepEveryFieldAndKeyExact) {
  const std::vector<TableLine> table = ReferenceTable();
  ASSERT_FALSE(table.empty());
  // Every castling case to depth 3, and every 24th start position.
  for (size_t i = 0; i < table.size(); i++) {
    if (i < 960 && i % 24 != 0) continue;
    Position pos = Setup960(table[i].fen);
    EXPECT_EQ(CheckedPerft(pos, 3, table[i].fen), Perft(pos, 3)) << table[i].fen;
    if (HasFailure()) return;
  }
}

// Random games from start positions: deeper than a perft walk reaches, where
// rights end by king and rook moves and by captures on the rooks' squares.
TEST(Chess960Perft, RandomGamesKeepEveryFieldAndKeyExact) {
  const std::vector<TableLine> table = ReferenceTable();
  ASSERT_GE(table.size(), 960u);
  std::mt19937 rng(960);
  int castlings = 0;
  for (int game = 0; game < 150; game++) {
    Position pos = Setup960(table[rng() % 960].fen);
    for (int ply = 0; ply < 80; ply++) {
      const std::vector<Move> moves = LegalMoves(pos);
      if (moves.empty()) break;
      for (Move m : moves) {
        const Position before = pos;
        const uint64_t predicted = KeyAfterMove(pos, m);
        UndoInfo undo;
        MakeMove(pos, m, undo);
        ASSERT_EQ(CheckIncrementalFields(pos), "") << m;
        ASSERT_EQ(pos.key, predicted) << m;
        ASSERT_EQ(CheckRights(pos), "") << m;
        UnmakeMove(pos, m, undo);
        ASSERT_TRUE(SamePosition(pos, before)) << m;
      }
      // Castle whenever it can, so that games reach the castled positions.
      Move next = moves[rng() % moves.size()];
      for (Move m : moves)
        if (MoveKind(m) == MOVE_CASTLE) next = m;
      castlings += MoveKind(next) == MOVE_CASTLE;
      UndoInfo undo;
      MakeMove(pos, next, undo);
    }
  }
  EXPECT_GT(castlings, 100);
}

// The castling field: what each form means, written back by file letter.
struct RightsCase {
  const char* fen;
  const char* written;  // the castling field WriteFenFields gives
};

const RightsCase kRightsCases[] = {
    // KQkq: the outermost rook on each side of the king.
    {"rkr5/8/8/8/8/8/8/RKR5 w KQkq - 0 1", "CAca"},
    {"4k3/8/8/8/8/8/8/4KR1R w K - 0 1", "H"},
    // By file, in any order; an inner rook named by its file.
    {"4k3/8/8/8/8/8/8/4KR1R w F - 0 1", "F"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w ahAH - 0 1", "HAha"},
    // A right whose rook is not there, or whose king is off its first rank,
    // is dropped.
    {"4k3/8/8/8/8/8/8/4K2R w HG - 0 1", "H"},
    {"8/8/8/8/8/8/4k3/RK6 w Aa - 0 1", "A"},
    {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", "-"},
};

class Chess960Rights : public testing::TestWithParam<RightsCase> {};

TEST_P(Chess960Rights, AreReadAndWrittenByFile) {
  const RightsCase& c = GetParam();
  Position pos = Setup960(c.fen);
  char fen[FEN_FIELDS_SIZE];
  WriteFenFields(pos, fen);
  const std::string fields(fen);
  const size_t at = fields.find(' ', fields.find(' ') + 1) + 1;
  EXPECT_EQ(fields.substr(at, fields.find(' ', at) - at), c.written) << c.fen;
  // What is written reads back to the same position and key.
  Position again;
  ASSERT_TRUE(SetupFromFen(again, fen, true)) << fen;
  EXPECT_EQ(again.key, pos.key);
  EXPECT_EQ(again.castle_flags, pos.castle_flags);
}

INSTANTIATE_TEST_SUITE_P(Forms, Chess960Rights, testing::ValuesIn(kRightsCases), NameByFen());

TEST(Chess960Rights, RefusedLettersAndTheStandardMode) {
  Position pos;
  EXPECT_FALSE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4K2R w X - 0 1", true));
  EXPECT_FALSE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4K2R w H1 - 0 1", true));
  // Without Chess960 a rook's file is no castling letter, and an inner rook
  // gives no right.
  EXPECT_FALSE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4K2R w H - 0 1"));
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4KR2 w K - 0 1"));
  EXPECT_EQ(pos.castle_flags, 0);
  ASSERT_TRUE(SetupFromFen(pos, "1k6/8/8/8/8/8/8/RK5R w KQ - 0 1"));
  EXPECT_EQ(pos.castle_flags, 0);
}

TEST(Chess960Keys, StandardCastlingKeepsItsKeyAndTheRookFileCounts) {
  // The standard start in Chess960 mode is the book's position: same key.
  Position standard, chess960;
  ASSERT_TRUE(SetupFromFen(standard, START_FEN));
  chess960 = Setup960("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  EXPECT_EQ(chess960.key, standard.key);
  // The same placement and right bits, but another castling rook: another
  // position, so another key.
  const Position outer = Setup960("4k3/8/8/8/8/8/8/4KR1R w H - 0 1");
  const Position inner = Setup960("4k3/8/8/8/8/8/8/4KR1R w F - 0 1");
  EXPECT_EQ(outer.castle_flags, inner.castle_flags);
  EXPECT_NE(outer.key, inner.key);
}

// Castling moves as text: read in either form where it is unambiguous,
// written as the king taking its rook in Chess960 and as the king's two
// squares otherwise.
struct TextCase {
  const char* fen;
  bool chess960;
  const char* text;     // as read
  const char* written;  // as written back; "" when the text is no legal move
};

const TextCase kTextCases[] = {
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", false, "e1g1", "e1g1"},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", false, "e1h1", ""},
    {"4k3/8/8/8/8/8/8/4K2R w H - 0 1", true, "e1h1", "e1h1"},
    {"4k3/8/8/8/8/8/8/4K2R w H - 0 1", true, "e1g1", "e1h1"},
    // The king already on g1 castles short by taking the h1 rook; g1h1 is
    // the only way to say it.
    {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", true, "g1h1", "g1h1"},
    {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", true, "g1a1", "g1a1"},
    // King and rook trade squares.
    {"rk6/8/8/8/8/8/8/5KR1 w Ga - 0 1", true, "f1g1", "f1g1"},
    // b1c1 is the king's step, b1a1 its castling with the a1 rook.
    {"1r2k3/1p6/8/8/8/8/8/RK4R1 w GAb - 0 1", true, "b1a1", "b1a1"},
    {"1r2k3/1p6/8/8/8/8/8/RK4R1 w GAb - 0 1", true, "b1c1", "b1c1"},
    // Black castles long from e8 with the b8 rook.
    {"1r2k3/1p6/8/8/8/8/8/RK4R1 b GAb - 0 1", true, "e8b8", "e8b8"},
    // Refused: a rook in the way, the king passing an attacked square, the
    // right not held, a queen that would reach the king once the rook moves.
    {"4k3/8/8/8/8/8/8/4KR1R w H - 0 1", true, "e1h1", ""},
    {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", true, "b1h1", ""},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", true, "e1h1", ""},
    {"7k/8/8/8/8/8/8/qRK5 w B - 0 1", true, "c1b1", ""},
    // The standard start in Chess960 mode: castling written king takes rook.
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, "e8c8", "e8a8"},
};

class Chess960Text : public testing::TestWithParam<TextCase> {};

TEST_P(Chess960Text, CastlingIsReadAndWritten) {
  const TextCase& c = GetParam();
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, c.fen, c.chess960)) << c.fen;
  const Move move = TextToMove(pos, c.text);
  if (c.written[0] == 0) {
    EXPECT_FALSE(IsLegalMove(pos, move)) << c.fen << " " << c.text;
    EXPECT_FALSE(PlayGameMove(pos, c.text)) << c.fen << " " << c.text;
    return;
  }
  ASSERT_TRUE(IsLegalMove(pos, move)) << c.fen << " " << c.text;
  char text[8];
  MoveToText(pos, move, text);
  EXPECT_STREQ(text, c.written) << c.fen;
  // What is written is read back as the same move, and the one way the
  // move lists give it.
  EXPECT_EQ(TextToMove(pos, text), move);
  int spellings = 0;
  for (Move m : LegalMoves(pos)) {
    MoveToText(pos, m, text);
    spellings += std::strcmp(text, c.written) == 0;
  }
  EXPECT_EQ(spellings, 1) << c.fen << " " << c.written;
}

INSTANTIATE_TEST_SUITE_P(BothModes, Chess960Text, testing::ValuesIn(kTextCases), NameByFen());

}  // namespace
