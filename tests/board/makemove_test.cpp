// Making and unmaking moves: every incremental field stays equal to its
// recomputation, and unmake restores the position exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board_test_util.h"
#include "eval/weights.h"

namespace {

// Equal in every field; history entries beyond history_len don't count.
bool SamePosition(const Position& a, const Position& b) {
  // Raw bytes are compared up to history_keys, so a field declared behind that array would escape
  // this test.
  if (std::memcmp(&a, &b, offsetof(Position, history_keys)) != 0) return false;
  // Making a move writes a key into the slot at history_len, and unmaking may leave it there. Only
  // the entries below the length count, so such a leftover is no difference.
  return std::memcmp(a.history_keys, b.history_keys, a.history_len * sizeof(uint64_t)) == 0;
}

// Also checks that KeyAfterMove predicts the key of every move.
TEST(MakeMove, RandomSequencesKeepEveryFieldExact) {
  // The fixed seeds make a failing sequence come back on the next run.
  std::mt19937 rng(2024);
  int moves_checked = 0;
  for (const Position& start : RandomPositions(400, 7)) {
    Position pos = start;
    for (int ply = 0; ply < 12; ply++) {
      std::vector<Move> moves = LegalMoves(pos);
      if (moves.empty()) break;
      // Every legal move: make, check, unmake, compare with before.
      for (Move m : moves) {
        Position before = pos;
        // Must be asked before MakeMove, since the prediction starts from the position the move is
        // played in.
        const uint64_t predicted = KeyAfterMove(pos, m);
        UndoInfo undo;
        MakeMove(pos, m, undo);
        ASSERT_EQ(CheckIncrementalFields(pos), "") << m;
        ASSERT_EQ(pos.key, predicted) << m;
        ASSERT_EQ(pos.history_len, before.history_len + 1);
        // The stack receives the key of the position being left, not the one reached; the current
        // key is found in pos.key alone.
        ASSERT_EQ(pos.history_keys[before.history_len], before.key);
        UnmakeMove(pos, m, undo);
        ASSERT_TRUE(SamePosition(pos, before)) << m;
        moves_checked++;
      }
      UndoInfo undo;
      // This move is kept, so later plies are tested with a growing history and with rights and
      // counters already changed by earlier moves.
      MakeMove(pos, moves[rng() % moves.size()], undo);
    }
  }
  // Guards against a test that passes because the position list was empty or the games ended at
  // once.
  EXPECT_GT(moves_checked, 50000);
}

TEST(MakeMove, NullMoveRestoresAndComplementsTheKey) {
  for (const Position& start : RandomPositions(200, 11)) {
    Position pos = start;
    UndoInfo undo;
    MakeNullMove(pos, undo);
    EXPECT_EQ(pos.key, ComputeKey(pos));
    EXPECT_EQ(pos.key, KeyAfterNullMove(start));
    // Passing also drops an en-passant square, whose key part then goes too. The plain complement
    // holds only when there was none.
    if (start.ep_square == NO_SQUARE) {
      EXPECT_EQ(pos.key, ~start.key);
    }
    EXPECT_EQ(pos.reversible_plies, start.reversible_plies + 1);
    UnmakeNullMove(pos, undo);
    EXPECT_TRUE(SamePosition(pos, start));
  }
}

TEST(MakeMove, DoublePushSetsEnPassantOnlyBesideAnEnemyPawn) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  UndoInfo undo;
  // Black has no pawn on d4 or f4, so the double push leaves no en-passant square, the same rule
  // that the FEN reader follows.
  MakeMove(pos, TextToMove(pos, "e2e4"), undo);
  EXPECT_EQ(pos.ep_square, NO_SQUARE);
  ASSERT_TRUE(SetupFromFen(pos, "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  MakeMove(pos, TextToMove(pos, "e2e4"), undo);
  EXPECT_EQ(pos.ep_square, 20);
  Position without = pos;
  without.ep_square = NO_SQUARE;
  EXPECT_EQ(pos.key ^ ComputeKey(without), EpKey[4]);
}

TEST(MakeMove, ShortCastlingKeyAndRook) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  uint64_t old_key = pos.key;
  UndoInfo undo;
  MakeMove(pos, TextToMove(pos, "e1g1"), undo);
  EXPECT_EQ(pos.board[ParseSquare("f1")], MakePiece(WHITE, ROOK));
  EXPECT_EQ(pos.board[ParseSquare("h1")], NO_PIECE);
  // Both white bits go at once: 15 - 1 - 2 = 12.
  EXPECT_EQ(pos.castle_flags, 12);
  int K = MakePiece(WHITE, KING), R = MakePiece(WHITE, ROOK);
  // King from 4 to 6, rook from 7 to 5, castling part 15 swapped for 12, and last the inversion
  // for the change of side. The inversion covers the whole result.
  uint64_t expected = ~(old_key ^ PieceKey[K][4] ^ PieceKey[K][6] ^ PieceKey[R][7] ^
                        PieceKey[R][5] ^ CastleKey[15] ^ CastleKey[12]);
  EXPECT_EQ(pos.key, expected);
}

TEST(MakeMove, CapturingARookOnItsCornerClearsThatRight) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"));
  UndoInfo undo;
  // The target square matters as much as the origin. If only the moving piece cleared rights,
  // Black could still castle with the captured rook.
  MakeMove(pos, TextToMove(pos, "a1a8"), undo);
  EXPECT_EQ(pos.castle_flags, 1 | 4);  // white long gone (rook left a1), black long gone
}

TEST(MakeMove, PromotionWithCapture) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "1r2k3/P7/8/8/8/8/8/4K3 w - -"));
  int black_material = pos.material[BLACK], white_material = pos.material[WHITE];
  UndoInfo undo;
  MakeMove(pos, TextToMove(pos, "a7b8q"), undo);
  EXPECT_EQ(pos.material[BLACK], black_material - PieceValue[ROOK]);
  // The pawn that leaves is worth 0, so the queen's value is the entire change; with a nonzero
  // pawn value it would have to be subtracted here.
  EXPECT_EQ(pos.material[WHITE], white_material + PieceValue[QUEEN]);
  // The only pawn is gone, and an empty pawn set has key 0 with no constant mixed in.
  EXPECT_EQ(pos.pawns_key, 0u);
  EXPECT_EQ(pos.piece_count[WHITE][PAWN], 0);
  EXPECT_EQ(pos.reversible_plies, 0);
  EXPECT_EQ(CheckIncrementalFields(pos), "");
}

TEST(Repetition, KnightShuffleRepeatsAfterFourPlies) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 4; i++) {
    // Asked before each move, so the start and the three positions after it must count as new;
    // only the fourth ply brings the start position back.
    EXPECT_FALSE(IsRepetition(pos));
    ASSERT_TRUE(PlayGameMove(pos, moves[i]));
  }
  EXPECT_TRUE(IsRepetition(pos));
}

TEST(Repetition, OnlyPositionsAnEvenNumberOfPliesBackWithinTheReversibleStretch) {
  Position pos;
  // Neither side has castling rights, so rook and king moves can return to exactly the same key.
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/4P3/R3K3 w - -"));
  // Two plies back is never compared (same side to move is four plies away).
  for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"}) ASSERT_TRUE(PlayGameMove(pos, m));
  EXPECT_TRUE(IsRepetition(pos));
  // A pawn move resets the stretch: the shuffle has to start again.
  for (const char* m : {"e2e3", "e8d8", "a1a2", "d8e8"}) {
    ASSERT_TRUE(PlayGameMove(pos, m));
    EXPECT_FALSE(IsRepetition(pos)) << m;
  }
  // The first of these moves already repeats the position right after e2e3, four plies back. The
  // last one matches the position that ended the loop above.
  for (const char* m : {"a2a1", "e8d8", "a1a2", "d8e8"}) ASSERT_TRUE(PlayGameMove(pos, m));
  EXPECT_TRUE(IsRepetition(pos));
}

TEST(History, LongReversibleGamesNeverOverflowTheKeyStack) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/R3K3 w - -"));
  const char* cycle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  for (int i = 0; i < 2000; i++) {
    ASSERT_TRUE(PlayGameMove(pos, cycle[i % 4]));
    // Strictly below the size, so after each game move there is still a free slot for the next
    // key.
    ASSERT_LT(pos.history_len, HISTORY_SIZE);
  }
  EXPECT_TRUE(IsRepetition(pos));
  // Deep make sequences past the stack drop the oldest keys and stay inside.
  Position deep = pos;
  // The null moves are never taken back. They serve only to push 400 more keys than the game left
  // on the stack.
  UndoInfo undo[400];
  for (int i = 0; i < 400; i++) {
    MakeNullMove(deep, undo[i]);
    ASSERT_LE(deep.history_len, HISTORY_SIZE);
  }
  EXPECT_EQ(CheckIncrementalFields(deep), "");
}

TEST(PlayGameMove, RefusesWordsThatAreNoLegalMove) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, START_FEN));
  Position before = pos;
  // Among them are an enemy pawn's move, a start from an empty square, castling through own pieces
  // and a promotion by a pawn that is not there.
  for (const char* word : {"e2e5", "e7e5", "a3a4", "e1g1", "e2", "zzzz", "e7e8q", "b1b3", ""})
    EXPECT_FALSE(PlayGameMove(pos, word)) << word;
  EXPECT_TRUE(SamePosition(pos, before));
  // MakeMove alone would leave one key on the stack. PlayGameMove can discard it, because no
  // position from before a pawn move can occur again.
  EXPECT_TRUE(PlayGameMove(pos, "e2e4"));
  EXPECT_EQ(pos.history_len, 0);  // a pawn move starts the history afresh
}

}  // namespace
