// Varied positions for whole-evaluation checks: random legal playouts from a
// set of seed positions (openings, middlegames, endgames, pawnless endings)
// with a fixed seed, and FEN text of a position and of its colour mirror.
#pragma once

#include <string>
#include <vector>

struct Position;

// Up to per_seed positions from every seed, taken along random playouts.
std::vector<std::string> SamplePositionFens(int per_seed, unsigned seed);

std::string PositionToFen(const Position& pos);

// The colour-flipped mirror: ranks mirrored, colours and side to move
// swapped, castling rights and en-passant square mirrored.
std::string MirrorFen(const Position& pos);
