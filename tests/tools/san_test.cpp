// SAN matching and the ECO file reader used by the eco2feed tool.
#include "../../tools/san.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct SanCase {
  const char* fen;
  const char* san;
  int status;
  const char* expected;  // coordinate text when status is SAN_OK
};

const SanCase SAN_CASES[] = {
    // Knights on b1 and f3 both reach d2.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", SAN_OK, "b1d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", SAN_OK, "f3d2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", SAN_AMBIGUOUS, ""},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd4", SAN_OK, "f3d4"},
    // Rooks on a1 and a5 both reach a3: the rank tells them apart.
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R1a3", SAN_OK, "a1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R5a3", SAN_OK, "a5a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "Ra3", SAN_AMBIGUOUS, ""},
    // Three queens reach b2; only the full square is unique.
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qa1b2", SAN_OK, "a1b2"},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qab2", SAN_AMBIGUOUS, ""},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Q1b2", SAN_AMBIGUOUS, ""},
    {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "Qcb2", SAN_OK, "c1b2"},
    // A pinned knight needs no disambiguation: only g1 can go to e2.
    {"4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1", "Ne2", SAN_OK, "g1e2"},
    // Promotions, with and without capture, with and without "=".
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q+", SAN_OK, "e7d8q"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8Q", SAN_OK, "e7d8q"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=n", SAN_OK, "e7d8n"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=R", SAN_OK, "e7e8r"},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", SAN_NO_MATCH, ""},
    {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=K", SAN_UNREADABLE, ""},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "bxa1=Q", SAN_OK, "b2a1q"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b1=B", SAN_OK, "b2b1b"},
    // Castling on both wings, both sides, with letters or zeros.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", SAN_OK, "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", SAN_OK, "e1c1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", SAN_OK, "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0", SAN_OK, "e8c8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O+", SAN_OK, "e8g8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "O-O", SAN_NO_MATCH, ""},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Kf1", SAN_OK, "e1f1"},
    // En passant and ordinary pawn captures.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", SAN_OK, "e5d6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e6", SAN_OK, "e5e6"},
    {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 1", "exd5", SAN_OK, "e4d5"},
    {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 1", "cxd5", SAN_OK, "c4d5"},
    {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 1", "xd5", SAN_UNREADABLE, ""},
    {"rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR w KQkq - 0 1", "d5", SAN_NO_MATCH, ""},
    // Check, mate and annotation marks are ignored.
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "Qxf7#", SAN_OK,
     "h5f7"},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "Bxf7+!?", SAN_OK,
     "c4f7"},
    // A capture mark demands a capture; words that are no move at all.
    {START_FEN, "Nxf3", SAN_NO_MATCH, ""},
    {START_FEN, "Nf3", SAN_OK, "g1f3"},
    {START_FEN, "e5", SAN_NO_MATCH, ""},
    {START_FEN, "Ke2", SAN_NO_MATCH, ""},
    {START_FEN, "e", SAN_UNREADABLE, ""},
    {START_FEN, "Zz9", SAN_UNREADABLE, ""},
    {START_FEN, "Ng1f3h", SAN_UNREADABLE, ""},
    {START_FEN, "Nf3xx", SAN_UNREADABLE, ""},
    {START_FEN, "N", SAN_UNREADABLE, ""},
    {START_FEN, "e4=Q", SAN_NO_MATCH, ""},
    {START_FEN, "a2a3a4a5a6a7a8a9", SAN_UNREADABLE, ""},
};

TEST(SanToMove, MatchesTheOneLegalMoveTheTextNames) {
  for (const SanCase& c : SAN_CASES) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, c.fen)) << c.fen;
    Move move = 0;
    const int status = SanToMove(pos, c.san, &move);
    EXPECT_EQ(status, c.status) << c.san << " in " << c.fen;
    if (status == SAN_OK && c.status == SAN_OK) {
      char text[8];
      MoveToText(move, text);
      EXPECT_STREQ(text, c.expected) << c.san << " in " << c.fen;
    }
  }
}

TEST(SanToMove, GivesEnPassantAndCastlingTheirKinds) {
  Position pos;
  SetupFromFen(pos, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  Move move = 0;
  ASSERT_EQ(SanToMove(pos, "exd6", &move), SAN_OK);
  EXPECT_EQ(MoveKind(move), MOVE_EN_PASSANT);
  SetupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(SanToMove(pos, "O-O-O", &move), SAN_OK);
  EXPECT_EQ(MoveKind(move), MOVE_CASTLE);
}

TEST(SanText, SkipsMoveNumbersButNotCastlingWithZeros) {
  EXPECT_STREQ(SkipMoveNumber("1.e4"), "e4");
  EXPECT_STREQ(SkipMoveNumber("12...Nf6"), "Nf6");
  EXPECT_STREQ(SkipMoveNumber("3."), "");
  EXPECT_STREQ(SkipMoveNumber("0-0"), "0-0");
  EXPECT_STREQ(SkipMoveNumber("Nf3"), "Nf3");
}

TEST(SanText, ConvertsALineAndStopsAtTheFirstBadWord) {
  SanLine line = ConvertSanLine("1.e4 e5 2.Nf3\tNc6  3.Bb5 a6 4.Bxc6 dxc6 5.O-O *");
  EXPECT_EQ(line.status, SAN_OK);
  EXPECT_EQ(line.plies, 9);
  EXPECT_EQ(line.moves, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1");

  line = ConvertSanLine("1. e4 1... d5 2. exd5 Qxd5 1-0 3.Nc3");
  EXPECT_EQ(line.status, SAN_OK);
  EXPECT_EQ(line.moves, "e2e4 d7d5 e4d5 d8d5");

  line = ConvertSanLine("1.e4 e5 2.Ke3 Nc6");
  EXPECT_EQ(line.status, SAN_NO_MATCH);
  EXPECT_EQ(line.plies, 2);
  EXPECT_EQ(line.moves, "e2e4 e7e5");
  EXPECT_EQ(line.bad_word, "2.Ke3");

  line = ConvertSanLine("");
  EXPECT_EQ(line.status, SAN_OK);
  EXPECT_EQ(line.plies, 0);
  EXPECT_EQ(line.moves, "");
}

TEST(EcoText, SplitsEntriesOverLinesAndSkipsComments) {
  const std::string text =
      "# comment with a * in it\n"
      "A00a \"Start position\"  *\n"
      "\n"
      "A02 \"Bird: 1...d5 2.Nf3 + more\"\r\n"
      "  1.f4 d5 2.Nf3\n"
      "# a comment inside an entry\n"
      "  Nf6 *\n"
      "B00 \"Two on one line\" 1.e4 * B01 \"Scandinavian\" 1.e4 d5 *\n"
      "C20 \"Unfinished\" 1.e4 e5\n";
  const std::vector<EcoEntry> entries = SplitEcoText(text);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].code, "A00a");
  EXPECT_EQ(entries[0].name, "Start position");
  EXPECT_EQ(ConvertSanLine(entries[0].moves.c_str()).plies, 0);
  EXPECT_EQ(entries[1].line_number, 4);
  EXPECT_EQ(entries[1].name, "Bird: 1...d5 2.Nf3 + more");
  EXPECT_EQ(ConvertSanLine(entries[1].moves.c_str()).moves, "f2f4 d7d5 g1f3 g8f6");
  EXPECT_EQ(entries[2].code, "B00");
  EXPECT_EQ(entries[3].code, "B01");
  EXPECT_EQ(ConvertSanLine(entries[3].moves.c_str()).moves, "e2e4 d7d5");
  EXPECT_TRUE(entries[3].complete);
  EXPECT_FALSE(entries[4].complete);
  EXPECT_EQ(entries[4].line_number, 9);
}

// Writes a move back in SAN with minimal disambiguation and check marks, to
// compare the matcher's choice with the source text.
std::string WriteSan(Position& pos, Move move) {
  Move legal[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, legal);
  const int from = MoveFrom(move), to = MoveTo(move);
  const int type = PieceType(pos.board[from]);
  const char files[] = "abcdefgh", ranks[] = "12345678";
  std::string san;
  if (MoveKind(move) == MOVE_CASTLE) {
    san = FileOf(to) == 6 ? "O-O" : "O-O-O";
  } else {
    const bool capture = pos.board[to] != NO_PIECE || MoveKind(move) == MOVE_EN_PASSANT;
    if (type == PAWN) {
      if (capture) san += files[FileOf(from)];
    } else {
      san += "PNBRQK"[type];
      bool clash = false, same_file = false, same_rank = false;
      for (int i = 0; i < count; i++) {
        const int other = MoveFrom(legal[i]);
        if (other == from || MoveTo(legal[i]) != to || PieceType(pos.board[other]) != type)
          continue;
        clash = true;
        same_file |= FileOf(other) == FileOf(from);
        same_rank |= RankOf(other) == RankOf(from);
      }
      if (clash && (!same_file || same_rank)) san += files[FileOf(from)];
      if (clash && same_file) san += ranks[RankOf(from)];
    }
    if (capture) san += 'x';
    san += files[FileOf(to)];
    san += ranks[RankOf(to)];
    if (IsPromotion(move)) {
      san += '=';
      san += "NBRQ"[MoveKind(move) - MOVE_PROMOTE_KNIGHT];
    }
  }
  UndoInfo undo;
  MakeMove(pos, move, undo);
  if (SideInCheck(pos)) {
    Move replies[MAX_MOVES];
    san += GenerateLegalMoves(pos, replies) == 0 ? '#' : '+';
  }
  UnmakeMove(pos, move, undo);
  return san;
}

// The file's own text has a few slips that name the move all the same: a
// missing or wrong check mark, a missing capture mark, a file given where no
// other piece could go there. Such text counts as the same move.
bool SameSan(std::string source, std::string written) {
  for (std::string* text : {&source, &written}) {
    std::string kept;
    for (char c : *text)
      if (c != '+' && c != '#' && c != 'x') kept += c;
    *text = kept;
  }
  if (source == written) return true;
  return source.size() == written.size() + 1 && SanPieceType(source[0]) != NO_TYPE &&
         source.substr(0, 1) + source.substr(2) == written;
}

// The shipped tool must read the whole classification file, and every move
// it reads must be the one the file wrote (written back, it gives the same
// SAN). Skipped where the scid-data package is not installed.
TEST(EcoText, EveryEntryOfTheScidFileConvertsToTheMovesItNames) {
  std::ifstream file("/usr/share/scid/data/scid.eco", std::ios::binary);
  if (!file) GTEST_SKIP() << "scid.eco not installed (apt-get install scid-data)";
  std::stringstream text;
  text << file.rdbuf();
  const std::vector<EcoEntry> entries = SplitEcoText(text.str());
  EXPECT_GT(entries.size(), 10000u);
  int failures = 0, mismatches = 0;
  for (const EcoEntry& entry : entries) {
    const SanLine line = ConvertSanLine(entry.moves.c_str());
    if (!entry.complete || line.status != SAN_OK) {
      if (++failures <= 10)
        ADD_FAILURE() << "line " << entry.line_number << ": " << line.bad_word << " "
                      << SanStatusText(line.status);
      continue;
    }
    // Replay the source words against the converted moves.
    Position pos;
    SetupFromFen(pos, START_FEN);
    std::istringstream san_words(entry.moves), move_words(line.moves);
    std::string word, coords;
    while (san_words >> word) {
      const std::string san = SkipMoveNumber(word.c_str());
      if (san.empty()) continue;
      move_words >> coords;
      const Move move = TextToMove(pos, coords.c_str());
      const std::string written = WriteSan(pos, move);
      if (!SameSan(san, written) && ++mismatches <= 10)
        ADD_FAILURE() << "line " << entry.line_number << ": " << san << " read as " << coords
                      << " (" << written << ")";
      UndoInfo undo;
      MakeMove(pos, move, undo);
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
