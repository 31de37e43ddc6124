// Shared helpers of the board tests: a from-scratch recomputation of every
// incremental field and random legal playouts.
#pragma once

#include <random>
#include <vector>

#include "board/position.h"

// Fills every field that FEN setup and make/unmake keep incrementally from
// the board array alone, and compares. Returns an empty string when all agree.
std::string CheckIncrementalFields(const Position& pos);

// Legal moves in generation order.
std::vector<Move> LegalMoves(Position& pos);

// Positions reached by random legal playouts from a few seed FENs; the same
// seed gives the same list.
std::vector<Position> RandomPositions(int count, unsigned seed);
