// Internals of the board shared by its source files and by its tests: the
// three placement primitives that every change of the board goes through.
// Code outside board/ uses board/position.h instead.
#pragma once

#include "board/position.h"
#include "eval/pst.h"
#include "eval/weights.h"

// Whether a placement change also updates the two keys. Unmake passes
// KEEP_KEYS because it puts the saved keys back, FEN setup because it
// computes them from scratch.
enum KeyUpdate { UPDATE_KEYS, KEEP_KEYS };

// The primitives below keep every incremental field of the position in step
// with its board: the board array, both bitboards, the piece counts,
// material, game phase, both piece-square sums, the king square and (unless
// told otherwise) the key and the pawns key. Nothing else changes where the
// pieces stand or what they add up to, so those fields cannot drift apart.

// Puts the piece on the empty square s.
inline void AddPiece(Position& pos, int piece, int s, KeyUpdate keys = UPDATE_KEYS) {
  const int colour = PieceColour(piece), type = PieceType(piece);
  pos.board[s] = piece;
  pos.colour_bb[colour] ^= SquareBit(s);
  pos.type_bb[type] ^= SquareBit(s);
  pos.piece_count[colour][type] += 1;
  pos.material[colour] += PieceValue[type];
  pos.game_phase += PhaseWeight[type];
  pos.pst_mg[colour] += PstMg[colour][type][s];
  pos.pst_eg[colour] += PstEg[colour][type][s];
  if (type == KING) pos.king_square[colour] = s;
  if (keys == UPDATE_KEYS) {
    pos.key ^= PieceKey[piece][s];
    if (type == PAWN) pos.pawns_key ^= PieceKey[piece][s];
  }
}

// Takes the piece off its square s.
inline void RemovePiece(Position& pos, int piece, int s, KeyUpdate keys = UPDATE_KEYS) {
  const int colour = PieceColour(piece), type = PieceType(piece);
  pos.board[s] = NO_PIECE;
  pos.colour_bb[colour] ^= SquareBit(s);
  pos.type_bb[type] ^= SquareBit(s);
  pos.piece_count[colour][type] -= 1;
  pos.material[colour] -= PieceValue[type];
  pos.game_phase -= PhaseWeight[type];
  pos.pst_mg[colour] -= PstMg[colour][type][s];
  pos.pst_eg[colour] -= PstEg[colour][type][s];
  if (keys == UPDATE_KEYS) {
    pos.key ^= PieceKey[piece][s];
    if (type == PAWN) pos.pawns_key ^= PieceKey[piece][s];
  }
}

// Moves the piece from its square to the empty square to; counts, material
// and phase stay as they are.
inline void MovePiece(Position& pos, int piece, int from, int to, KeyUpdate keys = UPDATE_KEYS) {
  const int colour = PieceColour(piece), type = PieceType(piece);
  const Bitboard both = SquareBit(from) | SquareBit(to);
  pos.board[from] = NO_PIECE;
  pos.board[to] = piece;
  pos.colour_bb[colour] ^= both;
  pos.type_bb[type] ^= both;
  pos.pst_mg[colour] += PstMg[colour][type][to] - PstMg[colour][type][from];
  pos.pst_eg[colour] += PstEg[colour][type][to] - PstEg[colour][type][from];
  if (type == KING) pos.king_square[colour] = to;
  if (keys == UPDATE_KEYS) {
    const uint64_t change = PieceKey[piece][from] ^ PieceKey[piece][to];
    pos.key ^= change;
    if (type == PAWN) pos.pawns_key ^= change;
  }
}
