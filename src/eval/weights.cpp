/*
 * Holds the live piece values and evaluation weights, resets them to defaults, and copies the own
 * and opponent percentages into slots indexed by colour.
 */
#include "eval/weights.h"

int PieceValue[7] = {DEFAULT_PIECE_VALUE[0], DEFAULT_PIECE_VALUE[1], DEFAULT_PIECE_VALUE[2],
                     DEFAULT_PIECE_VALUE[3], DEFAULT_PIECE_VALUE[4], DEFAULT_PIECE_VALUE[5],
                     DEFAULT_PIECE_VALUE[6]};
EvalWeights Weights;

void SetDefaultWeights() {
  for (int t = 0; t < 7; t++) PieceValue[t] = DEFAULT_PIECE_VALUE[t];
  // Zeroing the struct also clears mobility_pct and attack_pct, so AssignSidePercentages must run
  // after a reset before those percentages are used.
  EvalWeights w = {};
  w.own_mobility = 110;
  w.opp_mobility = 100;
  w.own_attack = 100;
  w.opp_attack = 100;
  w.bishop_pair = 20;
  w.knight_pair = -10;
  w.doubled_mg = -20;
  w.doubled_eg = -10;
  w.isolated_open_mg = -10;
  w.unsupported_open_mg = -10;
  w.rook_open_mg = 10;
  w.rook_open_eg = 10;
  w.rook_half_open_mg = 5;
  w.rook_half_open_eg = 5;
  w.rook_open_zone = 10;
  w.rook_half_open_zone = 5;
  w.rook_seventh_mg = 20;
  w.rook_seventh_eg = 20;
  Weights = w;
}

// Must run again when the side to be searched or one of the four source percentages changes.
void AssignSidePercentages(int side_to_move) {
  Weights.mobility_pct[side_to_move] = Weights.own_mobility;
  Weights.attack_pct[side_to_move] = Weights.own_attack;
  Weights.mobility_pct[side_to_move ^ 1] = Weights.opp_mobility;
  Weights.attack_pct[side_to_move ^ 1] = Weights.opp_attack;
}
