// Algebraic notation and PGN text: the moves as the PGN file shows them.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace gamerunner {

// Standard algebraic notation of a legal move, with "+" or "#".
std::string MoveToSan(Position& pos, Move move);

// Text for a PGN tag value: quotes and backslashes escaped.
std::string PgnEscape(const std::string& text);

// The movetext of a game: the SAN moves numbered from the starting side and
// move number, then the comment in braces and the result, in lines of at
// most 79 characters.
std::string PgnMoveText(int start_side, int start_fullmove, const std::vector<std::string>& san,
                        std::string comment, const std::string& result);

}  // namespace gamerunner
