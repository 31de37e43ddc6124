// "print" and "eval": inspection of the game position by hand.
#pragma once

struct Position;

// Board, incremental versus recomputed keys and piece-square sums.
void PrintPosition(const Position& pos);

// The full static evaluation from the side to move's view.
void PrintEvaluation(const Position& pos);
