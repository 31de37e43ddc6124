// Static exchange evaluation: the expected material result of a capture
// sequence on one square.
#pragma once

struct Position;

// Gain for the side to move of starting captures on to with the piece on from
// (to may be empty: then it is the risk of moving there). Uses the current
// piece values; pins are ignored and promotions are not valued.
int StaticExchange(const Position& pos, int from, int to);
