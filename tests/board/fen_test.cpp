// FEN setup, move text, and the refusal of text that is no playable position.
#include <gtest/gtest.h>

#include <cstring>

#include "board/position.h"
#include "eval/pst.h"
#include "eval/weights.h"

namespace {

// The incremental fields of a fresh setup are held against known numbers and against ComputeKey
// and ComputePawnsKey, so an error shared by setup and recomputation can still show up in the
// plain counts.
TEST(Fen, StartPosition) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  EXPECT_EQ(pos.side_to_move, WHITE);
  // One bit for each right: 1 and 2 are White's short and long castling, 4 and 8 Black's, so all
  // four add up to 15.
  EXPECT_EQ(pos.castle_flags, 15);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  EXPECT_EQ(pos.game_phase, 24);
  EXPECT_EQ(pos.key, ComputeKey(pos));
  EXPECT_EQ(pos.pawns_key, ComputePawnsKey(pos));
  // Two knights, two bishops, two rooks and a queen: 650 + 670 + 1000 + 975 = 3295. Pawns count 0
  // and the king is left out.
  EXPECT_EQ(pos.material[WHITE], 3295);
  EXPECT_EQ(pos.material[BLACK], 3295);
  const int counts[6] = {8, 2, 2, 2, 1, 1};
  for (int t = 0; t < 6; t++) {
    EXPECT_EQ(pos.piece_count[WHITE][t], counts[t]);
    EXPECT_EQ(pos.piece_count[BLACK][t], counts[t]);
  }
  EXPECT_EQ(pos.king_square[WHITE], ParseSquare("e1"));
  EXPECT_EQ(pos.king_square[BLACK], ParseSquare("e8"));
  EXPECT_EQ(pos.board[ParseSquare("d8")], MakePiece(BLACK, QUEEN));
  // Both armies stand mirrored, so the square-table sums must match if each side's table is
  // flipped correctly.
  EXPECT_EQ(pos.pst_mg[WHITE], pos.pst_mg[BLACK]);
  EXPECT_EQ(pos.reversible_plies, 0);
  EXPECT_EQ(pos.history_len, 0);
}

TEST(Fen, EnPassantSquareOnlyWhenACaptureExists) {
  Position pos;
  // The FEN names e3, but no black pawn stands on d4 or f4 to take there. Keeping the square would
  // give equal positions different keys and hide repetitions.
  ASSERT_TRUE(SetupFromFen(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  EXPECT_EQ(pos.key, ComputeKey(pos));
  ASSERT_TRUE(SetupFromFen(pos, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  // With a black pawn on d4 the capture exists, so e3 is kept: rank index 2 * 8 + file 4 = 20.
  EXPECT_EQ(pos.ep_square, 20);
  Position no_ep = pos;
  no_ep.ep_square = NO_SQUARE;
  // Both keys share pieces, side and castling rights, so XOR cancels everything but the en-passant
  // part, which is indexed by file (4 for the e-file).
  EXPECT_EQ(pos.key ^ ComputeKey(no_ep), EpKey[4]);
}

TEST(Fen, CastlingField) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"));
  // K is 1 and q is 8, which makes 9; each letter sets its own bit independently of the others.
  EXPECT_EQ(pos.castle_flags, 9);
  ASSERT_TRUE(SetupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R w - -"));
  EXPECT_EQ(pos.castle_flags, 0);
  // A right whose rook has left is dropped rather than kept.
  ASSERT_TRUE(SetupFromFen(pos, "r3k3/8/8/8/8/8/8/R3K2R w KQkq -"));
  EXPECT_EQ(pos.castle_flags, 1 | 2 | 8);
  EXPECT_EQ(pos.key, ComputeKey(pos));
}

TEST(Fen, SideKeysAreComplements) {
  Position w, b;
  ASSERT_TRUE(SetupFromFen(w, "4k3/8/8/8/8/8/8/4K2R w K -"));
  ASSERT_TRUE(SetupFromFen(b, "4k3/8/8/8/8/8/8/4K2R b K -"));
  // The side to move has no key of its own: with Black to move the whole key is inverted. Code
  // that updates a key must therefore flip all its bits once per move.
  EXPECT_EQ(w.key, ~b.key);
  // No castling rights still carry CastleKey[0].
  Position none;
  ASSERT_TRUE(SetupFromFen(none, "4k3/8/8/8/8/8/8/4K3 w - -"));
  // White's king is piece 10 on e1 (4), Black's is piece 11 on e8 (60). With White to move nothing
  // is inverted, so these three parts are the whole key.
  EXPECT_EQ(none.key, PieceKey[10][4] ^ PieceKey[11][60] ^ CastleKey[0]);
}

TEST(Fen, MalformedTextIsRefusedAndLeavesThePosition) {
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",    // seven squares on rank 1
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // nine squares
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq -",  // nine on the last rank
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",            // too few ranks
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // unknown letter
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",     // no black king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",            // fields missing
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  KQkq -",  // two blanks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",   // no side to move
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR B KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kqKQ -",   // letters out of order
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9",  // bad square
      "Pnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // pawn on the last rank
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -/",  // junk in the last field
      "/",
      "kQQQQQQQ/QQQQQQQQ/8/8/8/8/8/7K w - -",  // unreachable material
      "4k3/8/8/8/8/8/PPPPPPPP/PPPPK3 w - -",   // twelve pawns
      "4k3/4R3/8/8/8/8/8/4K3 w - -",           // side not to move in check
      "8/8/8/8/8/8/8/8 w - -",
  };
  // Each text gets a freshly set up start position, so a failure cannot carry over into the next
  // case.
  for (const char* fen : bad) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, START_FEN));
    Position before = pos;
    EXPECT_FALSE(SetupFromFen(pos, fen)) << fen;
    // The comparison covers every byte of the struct. A setup that wrote into pos before it had
    // checked the whole text would fail here even though it returned false.
    EXPECT_EQ(std::memcmp(&pos, &before, sizeof(pos)), 0) << fen;
  }
  Position pos;
  EXPECT_FALSE(SetupFromFen(pos, nullptr));
}

TEST(Fen, MoveNumbersAndTrailingTextAreAccepted) {
  Position pos;
  // The fields after the en-passant square are optional: the reader takes text with both counters,
  // and text that ends in a blank after the dash.
  EXPECT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4K3 w - - 12 40"));
  EXPECT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/4K3 b - - "));
  EXPECT_EQ(pos.side_to_move, BLACK);
}

// The text holds only two squares and perhaps a promotion letter, so the expected kind has to come
// from the piece and the position in fen.
struct TextCase {
  const char* fen;
  const char* text;
  int kind;
};

TEST(MoveText, KindsFromThePosition) {
  // The king's two-file step e1g1 becomes a castling move while e1f1 stays normal. Only the
  // lower-case letters q, n, r and b promote; with Q or x the word is still built, but as a normal
  // move, which a legality test then has to turn down.
  const TextCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", MOVE_CASTLE},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1f1", MOVE_NORMAL},
      {START_FEN, "e2e4", MOVE_DOUBLE_PUSH},
      {START_FEN, "e2e3", MOVE_NORMAL},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", MOVE_PROMOTE_QUEEN},
      {"n3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", MOVE_PROMOTE_KNIGHT},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8r", MOVE_PROMOTE_ROOK},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8b", MOVE_PROMOTE_BISHOP},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8Q", MOVE_NORMAL},
      {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7e8x", MOVE_NORMAL},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", MOVE_EN_PASSANT},
  };
  for (const TextCase& c : cases) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, c.fen)) << c.fen;
    Move m = TextToMove(pos, c.text);
    EXPECT_EQ(MoveKind(m), c.kind) << c.text;
    EXPECT_EQ(MoveFrom(m), ParseSquare(c.text));
    // ParseSquare reads just two characters, so the pointer moved on by 2 gives the target square
    // and a promotion letter behind it does no harm.
    EXPECT_EQ(MoveTo(m), ParseSquare(c.text + 2));
  }
}

TEST(MoveText, ShortOrOffBoardTextGivesNoMove) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  // 0 stands for no move. It cannot clash with a real one, because as a move word it means a1 to
  // a1. Upper-case file letters are refused as well.
  for (const char* text : {"", "e", "e2", "e2e", "i2i4", "e0e4", "e2e9", "E2E4"})
    EXPECT_EQ(TextToMove(pos, text), 0) << text;
}

TEST(MoveText, WritesCoordinates) {
  // Five characters at most, four for the squares and one for the promotion piece, plus the
  // closing zero.
  char buffer[6];
  MoveToText(0, buffer);
  EXPECT_STREQ(buffer, "a1a1");
  MoveToText(MakeMoveWord(ParseSquare("e7"), ParseSquare("e8"), MOVE_PROMOTE_QUEEN), buffer);
  EXPECT_STREQ(buffer, "e7e8q");
  MoveToText(MakeMoveWord(ParseSquare("b2"), ParseSquare("a1"), MOVE_PROMOTE_KNIGHT), buffer);
  EXPECT_STREQ(buffer, "b2a1n");
  // Castling is written as the king's own step, the same form that TextToMove reads back.
  MoveToText(MakeMoveWord(ParseSquare("e1"), ParseSquare("g1"), MOVE_CASTLE), buffer);
  EXPECT_STREQ(buffer, "e1g1");
}

// Square names against the numbers a1 = 0 .. h8 = 63 (of a longer text, only
// the first two characters count), and text that names no square.
TEST(SquareText, ReadsNamesAndRefusesOtherText) {
  // The number is rank index * 8 + file index: e4 gives 3 * 8 + 4 = 28. The refused texts sit
  // right at the edges of the ranges, one character below a, one above h, and the digits 0 and 9.
  const struct {
    const char* text;
    int square;
  } cases[] = {
      {"a1", 0},         {"h1", 7},         {"a8", 56},        {"h8", 63},        {"e4", 28},
      {"d5", 35},        {"e2e4", 12},      {"", NO_SQUARE},   {"e", NO_SQUARE},  {"i1", NO_SQUARE},
      {"`1", NO_SQUARE}, {"a0", NO_SQUARE}, {"a9", NO_SQUARE}, {"E4", NO_SQUARE}, {"4e", NO_SQUARE},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSquare(c.text), c.square) << '"' << c.text << '"';
}

TEST(SquareText, NamesEverySquareAsItIsRead) {
  EXPECT_STREQ(SquareName(0), "a1");
  EXPECT_STREQ(SquareName(7), "h1");
  EXPECT_STREQ(SquareName(28), "e4");
  EXPECT_STREQ(SquareName(63), "h8");
  // The round trip over all 64 squares catches a swapped rank and file, which the corners a1 and
  // h8 alone would not show.
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(std::strlen(SquareName(s)), 2u) << s;
    EXPECT_EQ(ParseSquare(SquareName(s)), s) << s;
  }
}

}  // namespace

namespace {

// The FEN fields written back are the ones read, with an en-passant square
// only where a capture is possible (as the reader keeps it).
TEST(Fen, FieldsAreWrittenAsRead) {
  // The counters of the input are not written back. In the fourth case d6 turns into a dash, since
  // White's pawn on e4 is a rank too low to capture there.
  const struct {
    const char* fen;
    const char* fields;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 3 9",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq -"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - d6 0 2", "4k3/8/8/3p4/4P3/8/8/4K3 w - -"},
      {"8/8/8/8/8/8/8/K6k b - -", "8/8/8/8/8/8/8/K6k b - -"},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, c.fen)) << c.fen;
    char fields[FEN_FIELDS_SIZE];
    WriteFenFields(pos, fields);
    EXPECT_STREQ(fields, c.fields);
    // Reading the output again must give the same key, which covers pieces, side to move, castling
    // rights and en-passant square in one comparison.
    Position again;
    ASSERT_TRUE(SetupFromFen(again, fields)) << fields;
    EXPECT_EQ(again.key, pos.key) << fields;
  }
}

}  // namespace
