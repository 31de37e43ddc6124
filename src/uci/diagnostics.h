// "print", "d" and "eval": inspection of the game position by hand.
#pragma once

struct Position;

// Board, incremental versus recomputed keys and piece-square sums.
void PrintPosition(const Position& pos);

// "d": the board as PrintPosition shows it, then the FEN's first four
// fields, the side to move, the castling rights, the en-passant square, the
// reversible plies and the key.
void PrintPositionDetails(const Position& pos);

// The full static evaluation from the side to move's view, then an info
// string saying so.
void PrintEvaluation(const Position& pos);
