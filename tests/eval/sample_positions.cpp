/*
 * Turns a fixed list of seed positions into a larger set of FEN strings: each seed is set up,
 * written back as text, then used as the start of several random playouts whose last positions are
 * added. One generator state runs through all seeds and samples, so the same arguments give the
 * same list, and inserting or reordering a seed changes the samples after it. A single writer
 * produces both the plain text and the colour-flipped mirror.
 */
#include "sample_positions.h"

#include "board/position.h"

namespace {

const char* const kSeedFens[] = {
    // Openings and middlegames.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 0 9",
    "2kr3r/ppp2ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPP1BPPP/R1B1K2R w KQ - 0 9",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "rnb1kbnr/pppp1ppp/8/4p3/4P2q/2N5/PPPP1PPP/R1BQKBNR w KQkq - 2 3",
    // Endgames with pawns.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/8/2b5/4k3/8/2KB4/4P3/8 w - - 0 1",
    "8/5k2/8/4K3/3B4/8/P7/8 w - - 0 1",
    "6k1/5p2/6p1/8/7P/6P1/5P2/6K1 w - - 0 1",
    "8/p4k2/1p6/2p5/2P5/1P6/P4K2/8 b - - 0 1",
    "4k3/8/8/8/8/8/3P4/R3K2r w Q - 0 1",
    "8/8/8/8/4k3/8/1pK5/8 b - - 0 1",
    // Pawnless endings.
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/3k4/8/8/8/8/2BNK3 w - - 0 1",
    "8/8/3k4/8/8/8/8/2B1K1N1 b - - 0 1",
    "4k3/8/8/8/8/8/2r5/R3K3 w - - 0 1",
    "4k3/3q4/8/8/8/8/8/3QK1N1 w - - 0 1",
    "4k3/8/8/2r5/8/8/8/1R2K2B w - - 0 1",
    "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1",
    "3bk3/8/8/8/8/8/8/2B1KN2 w - - 0 1",
    "3nk3/8/8/8/8/8/8/2B1KB2 b - - 0 1",
    "3rk3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "8/8/3k4/8/8/8/8/3NKB2 w - - 0 1",
    "4k3/8/8/8/8/8/2n5/R3K3 w - - 0 1",
    "4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1",
    "4k3/8/8/8/8/8/8/R2nKB2 w - - 0 1",
    // Few pawns with minor or rook pieces, near the draw-scale rules.
    "8/8/1k6/8/P7/8/8/R3K2r w - - 0 1",
    "4k3/8/8/8/3P4/8/8/2B1K1n1 w - - 0 1",
    "4k3/8/8/8/1b1P4/8/8/2B1K3 w - - 0 1",
};

// The low bits of such a generator repeat quickly (the lowest one just alternates), so they are
// shifted out before callers take a remainder.
unsigned NextRandom(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

char MirrorLetter(char c) {
  if (c >= 'a' && c <= 'z') return (char)(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
  return c;
}

// Placement, side, castling and en passant; the counters are left out.
std::string Fen(const Position& pos, bool mirror) {
  std::string fen;
  // FEN starts at the eighth rank. For the mirror, row 6 reads rank index 1, so a white pawn on e2
  // comes out as a black pawn on e7.
  for (int row = 7; row >= 0; row--) {
    const int rank = mirror ? 7 - row : row;
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = pos.board[rank * 8 + file];
      if (code == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) fen += (char)('0' + empty);
      empty = 0;
      const char letter = PIECE_LETTERS[code];
      fen += mirror ? MirrorLetter(letter) : letter;
    }
    // A run of empty squares that reaches the h-file has no piece after it to write it out.
    if (empty) fen += (char)('0' + empty);
    if (row) fen += '/';
  }
  const int side = mirror ? pos.side_to_move ^ 1 : pos.side_to_move;
  fen += side == WHITE ? " w " : " b ";
  int flags = pos.castle_flags;
  // Swaps the two colours' rights; this needs each colour's pair in adjacent bits, short and long
  // in the same order.
  if (mirror) flags = ((flags & 3) << 2) | ((flags >> 2) & 3);
  std::string castle;
  if (flags & CASTLE_WHITE_SHORT) castle += 'K';
  if (flags & CASTLE_WHITE_LONG) castle += 'Q';
  if (flags & CASTLE_BLACK_SHORT) castle += 'k';
  if (flags & CASTLE_BLACK_LONG) castle += 'q';
  fen += castle.empty() ? "-" : castle;
  fen += ' ';
  if (pos.ep_square == NO_SQUARE) {
    fen += '-';
  } else {
    // XOR with 56 flips the rank and keeps the file: e3 (20) becomes e6 (44).
    fen += SquareName(mirror ? pos.ep_square ^ 56 : pos.ep_square);
  }
  return fen + " 0 1";
}

}  // namespace

std::string PositionToFen(const Position& pos) {
  return Fen(pos, false);
}
std::string MirrorFen(const Position& pos) {
  return Fen(pos, true);
}

std::vector<std::string> SamplePositionFens(int per_seed, unsigned seed) {
  std::vector<std::string> out;
  unsigned state = seed;
  for (const char* start : kSeedFens) {
    Position pos;
    if (!SetupFromFen(pos, start)) {
      out.push_back(start);  // refused: the caller's set-up reports it
      continue;
    }
    out.push_back(PositionToFen(pos));
    // Each sample is the end of its own playout, of a random length.
    for (int sample = 1; sample < per_seed; sample++) {
      // Plays on a copy, so every sample starts from the seed itself and the undo records can be
      // dropped.
      Position p = pos;
      const int length = 1 + (int)(NextRandom(state) % 60);
      for (int ply = 0; ply < length; ply++) {
        Move moves[MAX_MOVES];
        const int n = GenerateLegalMoves(p, moves);
        // Mate or stalemate ends the playout early and is still added as a sample; stopping here
        // also keeps the remainder below from dividing by zero.
        if (n == 0) break;
        UndoInfo undo;
        MakeMove(p, moves[NextRandom(state) % n], undo);
      }
      out.push_back(PositionToFen(p));
    }
  }
  return out;
}
