// Leaf count of the legal move tree, the standard check of a move generator.
#pragma once

#include <cstdint>

struct Position;

// The last ply is counted in bulk, without making its moves.
uint64_t Perft(Position& pos, int depth);

// The same count with every move made and taken back, down to the leaves:
// the check that make and unmake agree with the bulk count.
uint64_t PerftMakingEveryMove(Position& pos, int depth);
