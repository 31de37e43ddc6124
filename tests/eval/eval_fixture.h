// Shared set-up of the evaluation tests: positions from FEN and a clean
// scratch record. The weights and settings are put back after every test by
// the test program.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/weights.h"
#include "settings/settings.h"

class EvalTest : public testing::Test {
 protected:
  static Position Setup(const char* fen) {
    Position pos;
    EXPECT_TRUE(SetupFromFen(pos, fen)) << fen;
    return pos;
  }

  // Zeroes the scratch record and builds the full path's attack sets, as
  // Evaluate does before the piece terms.
  static void PrepareTerms(const Position& pos) {
    std::memset(&EvalState, 0, sizeof(EvalState));
    EvalState.scale = 64;
    PrepareAttackSets(pos);
  }

  static void SetPercentages(int mobility_white, int mobility_black, int attack_white,
                             int attack_black) {
    Weights.mobility_pct[WHITE] = mobility_white;
    Weights.mobility_pct[BLACK] = mobility_black;
    Weights.attack_pct[WHITE] = attack_white;
    Weights.attack_pct[BLACK] = attack_black;
  }

  static void ClearPawnHash() { std::memset(PawnHash, 0, sizeof(PawnHash)); }
};
