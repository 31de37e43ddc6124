// The move picker's stages, labels and ordering on small positions.
#include "search/movepicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/exchange.h"
#include "board/position.h"
#include "eval/weights.h"
#include "search/search.h"
#include "search/searcher.h"

namespace {

struct Picked {
  std::string move;
  int label;
};

// The ordering tables and weights start from their defaults in every test.
class MovePickerTest : public testing::Test {
 protected:
  void SetPosition(const char* fen) { ASSERT_TRUE(SetupFromFen(pos_, fen)) << fen; }
  Move M(const char* text) { return TextToMove(pos_, text); }

  // Every move the picker hands out, in order.
  std::vector<Picked> Drain(Move hash = 0, Move killer1 = 0, Move killer2 = 0,
                            int threatened = NO_SQUARE, bool order_quiets = true) {
    MovePicker picker;
    InitMovePicker(picker, pos_, hash, killer1, killer2);
    picker.order_quiets = order_quiets;
    std::vector<Picked> out;
    int label = -1;
    Move m;
    while ((m = PickNextMove(picker, threatened, &label)) != 0) {
      char text[6];
      MoveToText(m, text);
      out.push_back({text, label});
      if (out.size() > 500) break;
    }
    return out;
  }

  static int LabelOf(const std::vector<Picked>& list, const std::string& move) {
    for (const Picked& p : list)
      if (p.move == move) return p.label;
    return -1;
  }
  static int IndexOf(const std::vector<Picked>& list, const std::string& move) {
    for (size_t i = 0; i < list.size(); i++)
      if (list[i].move == move) return (int)i;
    return -1;
  }

  Position pos_;
};

// Whatever the hash move and killers, every pseudo-legal move comes out
// exactly once and nothing else does.
TEST_F(MovePickerTest, EveryMoveExactlyOnce) {
  struct Case {
    const char* fen;
    const char* hash;
    const char* killer1;
    const char* killer2;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "e5f7", "a2a3",
       "e1g1"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "a2a3", "a2a3",
       "e5d7"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "g1f3", "e2e4"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "b4f4", "e2e4", "a5a4"},
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    Move generated[MAX_MOVES];
    Move* end = GenerateQuietMoves(pos_, GenerateCaptureMoves(pos_, generated));
    std::vector<std::string> expected;
    for (Move* m = generated; m < end; m++) {
      char text[6];
      MoveToText(*m, text);
      expected.push_back(text);
    }
    std::vector<Picked> picked = Drain(M(c.hash), M(c.killer1), M(c.killer2));
    std::vector<std::string> got;
    for (const Picked& p : picked) got.push_back(p.move);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << c.fen << " hash " << c.hash;
  }
}

TEST_F(MovePickerTest, HashMoveFirstAndOnlyOnce) {
  SetPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  std::vector<Picked> list = Drain(M("e1d1"), M("e1d1"), 0);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].move, "e1d1");
  EXPECT_EQ(list[0].label, SOURCE_HASH);
  int count = 0;
  for (const Picked& p : list) count += p.move == "e1d1";
  EXPECT_EQ(count, 1);
  // The capture follows the hash move.
  EXPECT_EQ(list[1].move, "e4d5");
  EXPECT_EQ(list[1].label, SOURCE_GOOD_CAPTURE);
}

TEST_F(MovePickerTest, HashMoveThatIsNoMoveHereIsDropped) {
  SetPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  std::vector<Picked> list = Drain(M("a1a2"));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].move, "e4d5");
  EXPECT_EQ(list[0].label, SOURCE_GOOD_CAPTURE);
  EXPECT_EQ(IndexOf(list, "a1a2"), -1);
}

TEST_F(MovePickerTest, KillersComeAfterCapturesWhenTheyFit) {
  SetPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  // Killer 1 lands on an occupied square, killer 2 has no piece to move:
  // neither is a killer here; the capture still comes as a capture.
  std::vector<Picked> list = Drain(0, M("e4d5"), M("a1a2"));
  EXPECT_EQ(LabelOf(list, "e4d5"), SOURCE_GOOD_CAPTURE);
  for (const Picked& p : list) EXPECT_NE(p.label, SOURCE_KILLER) << p.move;
  EXPECT_EQ(IndexOf(list, "a1a2"), -1);

  list = Drain(0, M("e1f2"), M("e4e5"));
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0].move, "e4d5");
  EXPECT_EQ(list[1].move, "e1f2");
  EXPECT_EQ(list[1].label, SOURCE_KILLER);
  EXPECT_EQ(list[2].move, "e4e5");
  EXPECT_EQ(list[2].label, SOURCE_KILLER);
  int count = 0;
  for (const Picked& p : list) count += p.move == "e1f2";
  EXPECT_EQ(count, 1);
}

TEST_F(MovePickerTest, KillerEqualToHashMoveIsNotRepeated) {
  SetPosition("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  std::vector<Picked> list = Drain(M("e1f2"), M("e1f2"), M("e1d2"));
  EXPECT_EQ(list[0].move, "e1f2");
  EXPECT_EQ(list[0].label, SOURCE_HASH);
  EXPECT_EQ(list[2].move, "e1d2");
  EXPECT_EQ(list[2].label, SOURCE_KILLER);
}

// Which captures the exchange test sends to the end, and with which label.
TEST_F(MovePickerTest, CaptureLabels) {
  struct Case {
    const char* fen;
    const char* move;
    int exchange;
    int label;
  };
  const Case cases[] = {
      // Rook takes a pawn defended by a pawn: loses the rook.
      {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -500, SOURCE_BAD_CAPTURE},
      // Queen takes an undefended knight.
      {"4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", 325, SOURCE_GOOD_CAPTURE},
      // Knight takes a defended rook: a minor taking a piece is not tested.
      {"4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", 175, SOURCE_GOOD_CAPTURE},
      // Bishop takes a defended knight: minor takes minor, never tested.
      {"4k3/8/2p5/3n4/8/1B6/8/4K3 w - - 0 1", "b3d5", -10, SOURCE_GOOD_CAPTURE},
      // Knight takes a defended pawn: tested, and loses the knight.
      {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -325, SOURCE_BAD_CAPTURE},
      // Pawn takes a defended pawn: pawns are never tested.
      {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, SOURCE_GOOD_CAPTURE},
  };
  for (const Case& c : cases) {
    SetPosition(c.fen);
    Move m = M(c.move);
    EXPECT_EQ(StaticExchange(pos_, MoveFrom(m), MoveTo(m)), c.exchange) << c.fen;
    std::vector<Picked> list = Drain();
    EXPECT_EQ(LabelOf(list, c.move), c.label) << c.fen;
    if (c.label == SOURCE_BAD_CAPTURE) {
      // Deferred past every quiet move.
      EXPECT_EQ(IndexOf(list, c.move), (int)list.size() - 1) << c.fen;
    }
  }
}

TEST_F(MovePickerTest, KingCaptureOfDefendedPieceIsHopeless) {
  SetPosition("4k3/8/2p5/3p4/4K3/8/8/8 w - - 0 1");
  EXPECT_EQ(StaticExchange(pos_, 28, 35), -32765);
  // The king's value is 0, so the picker never tests it.
  EXPECT_EQ(LabelOf(Drain(), "e4d5"), SOURCE_GOOD_CAPTURE);
}

// A capture is bad only when the exchange falls below -30.
TEST_F(MovePickerTest, ExchangeThresholdIsMinusThirty) {
  SetPosition("4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1");
  const struct {
    int knight_value;
    int exchange;
    int label;
  } cases[] = {
      {470, -30, SOURCE_GOOD_CAPTURE},
      {469, -31, SOURCE_BAD_CAPTURE},
  };
  for (const auto& c : cases) {
    PieceValue[KNIGHT] = c.knight_value;
    EXPECT_EQ(StaticExchange(pos_, 3, 35), c.exchange);
    EXPECT_EQ(LabelOf(Drain(), "d1d5"), c.label) << c.knight_value;
  }
}

// Captures by most valuable victim and least valuable attacker; plain
// promotions after every capture, queen first.
TEST_F(MovePickerTest, CapturesThenPromotions) {
  SetPosition("4k3/1P6/8/8/8/8/3p4/4K3 w - - 0 1");
  std::vector<Picked> list = Drain();
  std::vector<std::string> first;
  for (size_t i = 0; i < 5 && i < list.size(); i++) {
    first.push_back(list[i].move);
    EXPECT_EQ(list[i].label, SOURCE_GOOD_CAPTURE);
  }
  EXPECT_EQ(first, (std::vector<std::string>{"e1d2", "b7b8q", "b7b8r", "b7b8b", "b7b8n"}));

  SetPosition("3qk3/8/8/8/8/5n2/6P1/3QK3 w - - 0 1");
  list = Drain();
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0].move, "d1d8");  // queen takes queen: 25
  EXPECT_EQ(list[1].move, "g2f3");  // pawn takes knight: 11
  EXPECT_EQ(list[2].move, "d1f3");  // queen takes knight: 7
}

TEST_F(MovePickerTest, ThreatenedPieceMovesFirstToSafeSquares) {
  // The knight on d4 is "threatened"; c6 is covered by the pawn on b7.
  SetPosition("4k3/1p6/8/8/3N4/8/8/4K3 w - - 0 1");
  const int wn = MakePiece(WHITE, KNIGHT);
  MainSearcher().ordering.history[wn][42] = 9000;  // c6
  MainSearcher().ordering.history[wn][17] = 100;   // b3
  std::vector<Picked> list = Drain(0, 0, 0, 27);
  std::vector<std::string> knight;
  for (const Picked& p : list) {
    if (p.move.compare(0, 2, "d4") == 0) {
      knight.push_back(p.move);
      EXPECT_EQ(p.label, SOURCE_THREATENED) << p.move;
    } else {
      EXPECT_EQ(p.label, SOURCE_QUIET) << p.move;
    }
  }
  // b3: 2 * 100 + 10000; the other safe squares 10000 in generation order;
  // c6 keeps its history of 9000; the king's moves have 0.
  EXPECT_EQ(knight, (std::vector<std::string>{"d4b3", "d4c2", "d4e2", "d4f3", "d4b5", "d4f5",
                                              "d4e6", "d4c6"}));
  EXPECT_EQ(IndexOf(list, "d4c6"), 7);
}

TEST_F(MovePickerTest, HistoryPast32768HalvesTheTable) {
  SetPosition("4k3/1p6/8/8/3N4/8/8/4K3 w - - 0 1");
  const int wn = MakePiece(WHITE, KNIGHT), wk = MakePiece(WHITE, KING);
  const int bq = MakePiece(BLACK, QUEEN);

  MainSearcher().ordering.history[wn][17] = 32768;  // d4b3: not yet past the limit
  MainSearcher().ordering.history[bq][0] = 1001;
  Drain();
  EXPECT_EQ(MainSearcher().ordering.history[bq][0], 1001);
  EXPECT_EQ(MainSearcher().ordering.history[wn][17], 32768);

  MainSearcher().ordering.history[wn][10] = 20000;  // d4c2, scored before d4b3
  MainSearcher().ordering.history[wn][17] = 32769;  // d4b3
  MainSearcher().ordering.history[wk][3] = 30000;   // e1d1, scored after the halving
  std::vector<Picked> list = Drain();
  EXPECT_EQ(MainSearcher().ordering.history[bq][0], 500);
  EXPECT_EQ(MainSearcher().ordering.history[wn][17], 16384);
  EXPECT_EQ(MainSearcher().ordering.history[wn][10], 10000);
  EXPECT_EQ(MainSearcher().ordering.history[wk][3], 15000);
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0].move, "d4b3");  // kept the value read before halving
  EXPECT_EQ(list[1].move, "d4c2");
  EXPECT_EQ(list[2].move, "e1d1");
}

// Unordered, the quiet moves come in generation order (the hash move and the
// killers still first, the labels the same), and the history table is halved
// exactly as the scoring would halve it.
TEST_F(MovePickerTest, UnorderedQuietsComeInGenerationOrder) {
  SetPosition("4k3/1p6/8/8/3N4/8/8/4K3 w - - 0 1");
  const int wn = MakePiece(WHITE, KNIGHT), wk = MakePiece(WHITE, KING);
  const Move hash = M("e1f1"), killer = M("d4f5");
  const int threatened = 27;  // d4
  auto set_history = [&] {
    MainSearcher().ordering.history[wn][10] = 20000;  // d4c2
    MainSearcher().ordering.history[wn][17] = 32769;  // d4b3: past the limit
    MainSearcher().ordering.history[wk][3] = 30000;   // e1d1
  };
  set_history();
  const std::vector<Picked> ordered = Drain(hash, killer, 0, threatened);
  int halved[12][64];
  std::copy(&MainSearcher().ordering.history[0][0],
            &MainSearcher().ordering.history[0][0] + 12 * 64, &halved[0][0]);

  ClearOrderingTables(MainSearcher().ordering);
  set_history();
  const std::vector<Picked> unordered = Drain(hash, killer, 0, threatened, false);
  EXPECT_TRUE(
      std::equal(&halved[0][0], &halved[0][0] + 12 * 64, &MainSearcher().ordering.history[0][0]));

  Move quiets[MAX_MOVES];
  const int count = (int)(GenerateQuietMoves(pos_, quiets) - quiets);
  std::vector<std::string> expected = {"e1f1", "d4f5"};
  for (int i = 0; i < count; i++) {
    char text[6];
    MoveToText(quiets[i], text);
    if (quiets[i] != hash && quiets[i] != killer) expected.push_back(text);
  }
  // White has no capture here: the lists are the quiet moves.
  ASSERT_EQ(unordered.size(), expected.size());
  ASSERT_EQ(ordered.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(unordered[i].move, expected[i]) << i;
    EXPECT_EQ(unordered[i].label, LabelOf(ordered, unordered[i].move)) << unordered[i].move;
  }
}

TEST_F(MovePickerTest, EndsWithZeroAndStaysThere) {
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  MovePicker picker;
  InitMovePicker(picker, pos_, 0, 0, 0);
  int label = 0, count = 0;
  while (PickNextMove(picker, NO_SQUARE, &label) != 0) count++;
  EXPECT_EQ(count, 5);
  EXPECT_EQ(PickNextMove(picker, NO_SQUARE, &label), 0);
  EXPECT_EQ(PickNextMove(picker, NO_SQUARE, &label), 0);
}

}  // namespace

namespace {

// The picker's order is what repeatedly taking the first highest remaining
// value and shifting the moves before it gives; SortByValue must give the
// same for the first count moves of the lists.
void ExpectOrderOfRepeatedSelection(std::vector<Move> moves, std::vector<int> values, int count,
                                    int trial) {
  std::vector<Move> m = moves;
  std::vector<int> v = values;
  for (int next = 0; next < count; next++) {
    int best = next;
    for (int i = next + 1; i < count; i++)
      if (v[i] > v[best]) best = i;
    std::rotate(m.begin() + next, m.begin() + best, m.begin() + best + 1);
    std::rotate(v.begin() + next, v.begin() + best, v.begin() + best + 1);
  }
  SortByValue(moves.data(), values.data(), count);
  for (int i = 0; i < count; i++) {
    ASSERT_EQ(moves[i], m[i]) << "trial " << trial << " index " << i;
    ASSERT_EQ(values[i], v[i]);
  }
}

// Ties are common: many quiet moves share a history value.
TEST(SortByValue, SameOrderAsRepeatedSelection) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 500; trial++) {
    const int count = (int)(rng() % 40);
    std::vector<Move> moves(count + 1);
    std::vector<int> values(count + 1);
    for (int i = 0; i < count; i++) {
      moves[i] = i + 1;
      values[i] = (int)(rng() % 6) - 2;  // few distinct values: many ties
    }
    ExpectOrderOfRepeatedSelection(moves, values, count, trial);
  }
}

// Long lists of nonnegative values (history values: about half of them zero,
// the rest often equal) take another way through the sort; it must give the
// same order, for values up to the largest and past it.
TEST(SortByValue, LongListsOfHistoryValuesKeepTheOrder) {
  std::mt19937 rng(12);
  const int limits[] = {1, 3, 40, 70000, (1 << 22) - 1, 1 << 22, 1 << 30};
  for (int trial = 0; trial < 3000; trial++) {
    const int count = COUNTING_SORT_MIN_MOVES + (int)(rng() % 120);
    const int limit = limits[trial % 7];
    std::vector<Move> moves(count);
    std::vector<int> values(count);
    for (int i = 0; i < count; i++) {
      moves[i] = 1000 + i;
      const unsigned r = rng();
      values[i] = r % 2 ? 0 : (int)(rng() % (unsigned)(limit + 1));
      if (trial % 11 == 0 && r % 5 == 0) values[i] = limit;  // ties at the top
    }
    ExpectOrderOfRepeatedSelection(moves, values, count, trial);
  }
}

}  // namespace
