// Piece-square tables by colour, piece type and square. Black's entry for a
// square is White's entry for the rank-mirrored square.
#pragma once

extern int PstMg[2][6][64];
extern int PstEg[2][6][64];

// Fills PstMg and PstEg from the White source tables.
void InitPstTables();
