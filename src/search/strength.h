// Strength limitation: which moves a weakened search leaves out.
#pragma once

#include "board/types.h"

struct Position;

// The rating the weakening works with: UCI_Elo limited to 600..2600, so that
// out-of-range option values can neither divide by zero nor invert a rule.
int EffectiveElo();

// True when the strength limit is on and below full strength.
bool StrengthLimited();

// Decides whether the search drops a legal move. pos is the position after
// the move, ply the node's distance from the root, depth its remaining depth
// in depth units, label the picker's move source, last_move the move that led
// to the node (0 after a null move), in_check whether the mover was in check.
// The decision depends only on the settings, the position key and the move.
bool SkipForStrength(const Position& pos, int ply, int depth, int label, Move move, Move last_move,
                     bool in_check);
