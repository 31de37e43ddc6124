// The evaluation weights: piece values and percentages that options set, and
// the fixed weights kept beside them.
#pragma once

// Piece values by type as the engine starts (pawn and king 0; NO_TYPE 0).
// Pawns get their material value by count in the evaluation. The four
// piece-value options change PieceValue; what is tied to the defaults (the
// quiescence search's delta margins, the null move's material floor)
// reads this table instead.
inline constexpr int DEFAULT_PIECE_VALUE[7] = {0, 325, 335, 500, 975, 0, 0};

// Piece value by type, as the options set it.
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
