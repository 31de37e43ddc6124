// Leaf count of the legal move tree, the standard check of a move generator.
#pragma once

#include <cstdint>

struct Position;

uint64_t Perft(Position& pos, int depth);
