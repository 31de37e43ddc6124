// The evaluation weights: piece values and percentages that options set, and
// the fixed weights kept beside them.
#pragma once

// Piece value by type (pawn and king 0; NO_TYPE 0). Pawns get their material
// value by count in the evaluation.
extern int PieceValue[7];

struct EvalWeights {
  int own_mobility;
  int opp_mobility;
  int own_attack;
  int opp_attack;
  int mobility_pct[2];
  int attack_pct[2];
  int bishop_pair;
  int knight_pair;
  int doubled_mg, doubled_eg;
  int isolated_open_mg;
  int unsupported_open_mg;
  int rook_open_mg, rook_open_eg;
  int rook_half_open_mg, rook_half_open_eg;
  int rook_open_zone, rook_half_open_zone;
  int rook_seventh_mg, rook_seventh_eg;
};
extern EvalWeights Weights;

// Restores every weight and piece value to its default.
void SetDefaultWeights();

// Gives the side about to be searched the "own" percentages and the other
// side the "opp" ones.
void AssignSidePercentages(int side_to_move);
