// Move generation order, the two disjoint families, attack queries and the
// pseudo-legality test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "board/board_test_util.h"

namespace {

std::string Texts(const Move* begin, const Move* end) {
  std::string out;
  for (const Move* m = begin; m < end; m++) {
    char text[6];
    MoveToText(*m, text);
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

std::string Captures(const char* fen) {
  Position pos;
  EXPECT_TRUE(SetupFromFen(pos, fen)) << fen;
  Move moves[MAX_MOVES];
  return Texts(moves, GenerateCaptureMoves(pos, moves));
}

std::string Quiets(const char* fen) {
  Position pos;
  EXPECT_TRUE(SetupFromFen(pos, fen)) << fen;
  Move moves[MAX_MOVES];
  return Texts(moves, GenerateQuietMoves(pos, moves));
}

TEST(MoveGen, StartPositionOrder) {
  EXPECT_EQ(Captures(START_FEN), "");
  EXPECT_EQ(Quiets(START_FEN),
            "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
            "b1a3 b1c3 g1f3 g1h3");
}

TEST(MoveGen, PromotionOrder) {
  EXPECT_EQ(Captures("1r2k3/P7/8/8/8/8/8/4K3 w - -"),
            "a7b8q a7b8n a7b8r a7b8b a7a8q a7a8n a7a8r a7a8b");
  // Black: toward the a-file first, then toward h, then forward.
  EXPECT_EQ(Captures("4k3/8/8/8/8/8/3p4/2N1NK2 b - -"),
            "d2c1q d2c1n d2c1r d2c1b d2e1q d2e1n d2e1r d2e1b d2d1q d2d1n d2d1r d2d1b");
}

TEST(MoveGen, CaptureGroupOrder) {
  // Pawn captures toward a, toward h, en passant (h-side pawn first), then
  // knights, bishops, rooks, queens and the king.
  EXPECT_EQ(Captures("4k3/8/8/3PpP2/8/8/8/4K3 w - e6"), "f5e6 d5e6");
  EXPECT_EQ(Captures("7k/8/2p1pp2/1pnP1n2/N7/1R6/1Q6/K7 w - -"), "d5c6 d5e6 a4c5 b3b5 b2f6");
}

TEST(MoveGen, QuietOrderIncludesCastlingFirst) {
  std::string q = Quiets("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  EXPECT_EQ(q.substr(0, 9), "e1g1 e1c1");
  q = Quiets("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
  EXPECT_EQ(q.substr(0, 9), "e8g8 e8c8");
}

TEST(MoveGen, CastlingConditions) {
  // In check: no castling.
  EXPECT_EQ(Quiets("4k3/4r3/8/8/8/8/8/R3K2R w KQ -").find("e1g1"), std::string::npos);
  // Passed square attacked: not generated; only the destination attacked: generated.
  EXPECT_EQ(Quiets("4k3/5r2/8/8/8/8/8/R3K2R w KQ -").find("e1g1"), std::string::npos);
  EXPECT_NE(Quiets("4k3/6r1/8/8/8/8/8/R3K2R w KQ -").find("e1g1"), std::string::npos);
  // Long castling needs b1 empty too, but b1 may be attacked.
  EXPECT_EQ(Quiets("4k3/8/8/8/8/8/8/RN2K2R w KQ -").find("e1c1"), std::string::npos);
  EXPECT_NE(Quiets("1r2k3/8/8/8/8/8/8/R3K2R w KQ -").find("e1c1"), std::string::npos);
}

// Every move word the generators can emit, and every generated move, agree
// with IsPseudoLegal; the families are disjoint and complete.
TEST(MoveGen, PseudoLegalityAgreesWithTheGenerators) {
  int checked = 0;
  for (Position pos : RandomPositions(300, 99)) {
    Move moves[MAX_MOVES];
    Move* mid = GenerateCaptureMoves(pos, moves);
    Move* end = GenerateQuietMoves(pos, mid);
    std::set<Move> generated(moves, end);
    ASSERT_EQ((long)generated.size(), end - moves) << "a move was emitted twice";
    for (Move* m = moves; m < mid; m++) {
      bool capture = pos.board[MoveTo(*m)] != NO_PIECE || MoveKind(*m) == MOVE_EN_PASSANT;
      ASSERT_TRUE(capture || IsPromotion(*m));
    }
    for (Move* m = mid; m < end; m++) {
      ASSERT_EQ(pos.board[MoveTo(*m)], NO_PIECE);
      ASSERT_FALSE(IsPromotion(*m) || MoveKind(*m) == MOVE_EN_PASSANT);
    }
    for (int from = 0; from < 64; from++)
      for (int to = 0; to < 64; to++)
        for (int kind = 0; kind < 8; kind++) {
          Move m = MakeMoveWord(from, to, kind);
          ASSERT_EQ(IsPseudoLegal(pos, m) != 0, generated.count(m) == 1)
              << Texts(&m, &m + 1) << " kind " << kind;
          checked++;
        }
    // Kinds that are never produced are never pseudo-legal.
    ASSERT_FALSE(IsPseudoLegal(pos, moves[0] | (8 << 12)));
  }
  EXPECT_GT(checked, 1000000);
}

TEST(MoveGen, IsPseudoLegalRejections) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "4k3/4P3/8/8/8/8/3PP3/R3K2R w KQ -"));
  auto move = [](const char* from, const char* to, int kind) {
    return MakeMoveWord(ParseSquare(from), ParseSquare(to), kind);
  };
  EXPECT_FALSE(IsPseudoLegal(pos, move("e7", "e8", MOVE_NORMAL)));             // must promote
  EXPECT_TRUE(IsPseudoLegal(pos, move("e7", "e8", MOVE_PROMOTE_QUEEN)) == 0);  // e8 occupied
  EXPECT_FALSE(IsPseudoLegal(pos, move("e1", "c1", MOVE_NORMAL)));             // two files, kind 0
  EXPECT_FALSE(IsPseudoLegal(pos, move("e1", "d2", MOVE_NORMAL)));             // own piece
  EXPECT_FALSE(IsPseudoLegal(pos, move("e8", "d8", MOVE_NORMAL)));             // side not to move
  EXPECT_FALSE(IsPseudoLegal(pos, move("e1", "h1", MOVE_CASTLE)));  // not a castling square
  EXPECT_FALSE(IsPseudoLegal(pos, move("d2", "d3", MOVE_PROMOTE_QUEEN)));
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/4n3/4P3/4K3 w - -"));
  EXPECT_FALSE(IsPseudoLegal(pos, move("e2", "e4", MOVE_DOUBLE_PUSH)));  // blocked between
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/4P3/8/4K3 w - -"));
  EXPECT_FALSE(IsPseudoLegal(pos, move("e3", "e5", MOVE_DOUBLE_PUSH)));  // not from rank 2
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/P2pP3/8/8/8/4K3 w - d6"));
  EXPECT_TRUE(IsPseudoLegal(pos, move("e5", "d6", MOVE_EN_PASSANT)));
  EXPECT_FALSE(IsPseudoLegal(pos, move("a5", "d6", MOVE_EN_PASSANT)));  // not adjacent
}

TEST(MoveGen, AttackQueries) {
  Position pos;
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/3p4/8/8/8/R3K3 w - -"));
  EXPECT_TRUE(IsAttacked(pos, ParseSquare("c4"), BLACK));  // pawn d5
  EXPECT_TRUE(IsAttacked(pos, ParseSquare("e4"), BLACK));
  EXPECT_FALSE(IsAttacked(pos, ParseSquare("d4"), BLACK));
  EXPECT_TRUE(IsAttacked(pos, ParseSquare("a8"), WHITE));  // rook up the file
  EXPECT_TRUE(IsAttacked(pos, ParseSquare("d7"), BLACK));  // king, whatever stands there
  EXPECT_FALSE(SideInCheck(pos));
  ASSERT_TRUE(SetupFromFen(pos, "4k3/8/8/8/8/8/8/R3K3 b - -"));
  EXPECT_FALSE(SideInCheck(pos));
  ASSERT_TRUE(SetupFromFen(pos, "R3k3/8/8/8/8/8/8/4K3 b - -"));
  EXPECT_TRUE(SideInCheck(pos));
}

// For every pseudo-legal move of the position (legal or not), a test that
// does not make the move, without(pos, move), must give what after(pos) gives
// once the move is made.
template <class Without, class After>
void ExpectAgreesWithMakingTheMove(Position& pos, Without without, After after) {
  Move moves[MAX_MOVES];
  Move* end = GenerateCaptureMoves(pos, moves);
  end = GenerateQuietMoves(pos, end);
  for (Move* m = moves; m < end; m++) {
    UndoInfo undo;
    MakeMove(pos, *m, undo);
    const int made = after(pos);
    UnmakeMove(pos, *m, undo);
    char text[6];
    MoveToText(*m, text);
    ASSERT_EQ(without(pos, *m), made) << text;
  }
}

// The legality test against LeftKingAttacked: pins, checks and evasions,
// king moves along a checking line, castling, and en passant that uncovers a
// rank attack.
void ExpectLegalityAgrees(Position& pos) {
  ExpectAgreesWithMakingTheMove(
      pos, [](const Position& p, Move m) { return MoveIsLegal(p, m, SideInCheck(p)); },
      [](const Position& p) { return !LeftKingAttacked(p); });
}

const char* const kLegalityFens[] = {
    "8/8/8/KPp4r/8/8/8/7k w - c6",       // en passant would open the rank
    "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3",     // the same for Black
    "8/8/8/3Pp3/5K2/8/8/k7 w - e6",      // en passant takes the checking pawn
    "4k3/8/8/8/8/8/4r3/R3K2R w KQ -",    // in check: no castling, evasions
    "4k3/8/8/8/8/8/8/r3K2R w K -",       // king steps along the checking rank
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",  // castling both ways
    "4k3/4r3/8/8/8/8/4B3/4K3 w - -",     // pinned bishop
    "4k3/8/8/1b6/8/3N4/8/5K2 w - -",     // knight not pinned off the line
    "3qk3/8/8/8/8/8/3P4/3K4 w - -",      // pawn pinned on its file
    "4k3/8/8/8/1q6/8/3P4/4K3 w - -",     // capture or block the check
    "4k3/8/8/8/8/5n2/8/r3K2R w K -",     // double check: the king alone
    "4k3/8/8/2b5/8/8/5P2/r3K2R w K -",   // castling through an attacked square
    "1r2k3/P7/8/8/8/8/8/K7 w - -",       // promotions by push and capture
    "7K/8/8/8/8/2B5/1p1p4/4k3 b - -",    // promotions pinned and free
    "8/8/8/8/1k1Pp2R/8/8/4K3 b - d3",    // en passant along a rook's rank
};

// Runs a check on each position of a FEN list, naming the FEN in a failure.
template <size_t N, class Check>
void CheckEachFen(const char* const (&fens)[N], Check check) {
  for (const char* fen : fens) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, fen)) << fen;
    SCOPED_TRACE(fen);
    check(pos);
  }
}

TEST(MoveIsLegal, AgreesWithMakingTheMove) {
  CheckEachFen(kLegalityFens, ExpectLegalityAgrees);
  for (Position& pos : RandomPositions(3000, 7)) ExpectLegalityAgrees(pos);
}

// The check test against SideInCheck.
void ExpectCheckAgrees(Position& pos) {
  ExpectAgreesWithMakingTheMove(pos, GivesCheck, SideInCheck);
}

const char* const kCheckFens[] = {
    "5k2/8/8/8/8/8/8/4K2R w K -",     // short castling: the rook checks
    "3k4/8/8/8/8/8/8/R3K3 w Q -",     // long castling: the rook checks
    "r3k3/8/8/8/8/8/8/3K4 b q -",     // the same for Black
    "8/8/8/k1pP3R/8/8/8/4K3 w - c6",  // en passant uncovers the rook
    "8/8/8/8/K1Pp3r/8/8/3k4 b - c3",  // the same for Black
    "8/8/8/8/8/8/8/K2k3r b - -",      // the king uncovers the rook
    "7k/8/8/8/8/2N5/1B6/4K3 w - -",   // the knight uncovers the bishop
    "3k4/8/8/8/4R3/8/4K3/8 w - -",    // the rook checks from a file or a rank
    "3k4/1P6/8/8/8/8/8/4K3 w - -",    // promotions: only some check
    "4k3/8/3P4/8/8/8/5P2/4K3 w - -",  // pawn pushes, single and double
    "4k3/8/8/8/8/8/4N3/K3R3 w - -",   // the knight uncovers the rook
    "7k/8/8/8/8/8/8/K4Q2 w - -",      // queen checks on lines
    "8/8/8/8/8/2k5/8/K6N w - -",      // the king next to the enemy king
};

TEST(GivesCheck, AgreesWithMakingTheMove) {
  CheckEachFen(kCheckFens, ExpectCheckAgrees);
  CheckEachFen(kLegalityFens, ExpectCheckAgrees);
  for (Position& pos : RandomPositions(3000, 11)) ExpectCheckAgrees(pos);
}

// Chess960 castling: the king or rook may stay put or trade squares, and
// the rook may check from where it stands or lands.
const char* const kChess960Fens[] = {
    "5k2/8/8/8/8/8/8/1KR5 w C - 0 1",      // the rook passes the king and checks
    "3k4/8/8/8/8/8/8/1RK5 w B - 0 1",      // the king stays on c1, the rook checks from d1
    "5k2/8/8/8/8/8/8/5KR1 w G - 0 1",      // king and rook trade squares
    "8/8/8/8/8/8/8/2k1KR2 w F - 0 1",      // the rook stays on f1; the king uncovers it
    "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1",  // the king already on g1
    "7k/8/8/8/8/8/8/qRK5 w B - 0 1",       // the queen behind the castling rook
    "1r2k3/1p6/8/8/8/8/8/RK4R1 w GAb - 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
};

TEST(Chess960Moves, LegalityAndCheckAgreeWithMakingTheMove) {
  std::mt19937 rng(960);
  for (const char* fen : kChess960Fens) {
    Position start;
    ASSERT_TRUE(SetupFromFen(start, fen, true)) << fen;
    SCOPED_TRACE(fen);
    // The position itself, then the positions of random games from it.
    for (int game = 0; game < 20; game++) {
      Position pos = start;
      for (int ply = 0; ply < 30; ply++) {
        ExpectLegalityAgrees(pos);
        ExpectCheckAgrees(pos);
        const std::vector<Move> moves = LegalMoves(pos);
        if (moves.empty() || HasFailure()) break;
        UndoInfo undo;
        MakeMove(pos, moves[rng() % moves.size()], undo);
      }
    }
  }
}

// The bulk count of perft's last ply gives the length of the legal list.
TEST(CountLegalMoves, EqualsTheNumberOfGeneratedLegalMoves) {
  for (const char* fen : kLegalityFens) {
    Position pos;
    ASSERT_TRUE(SetupFromFen(pos, fen)) << fen;
    Move list[MAX_MOVES];
    EXPECT_EQ(CountLegalMoves(pos), GenerateLegalMoves(pos, list)) << fen;
  }
  for (unsigned seed : {7u, 8u, 9u}) {
    int n = 0;
    for (Position& pos : RandomPositions(3000, seed)) {
      Move list[MAX_MOVES];
      ASSERT_EQ(CountLegalMoves(pos), GenerateLegalMoves(pos, list))
          << "seed " << seed << ", position " << n;
      n++;
    }
  }
}

}  // namespace
