// King safety and fixed patterns: the pawn shelter, the king-danger score of
// the gathered attack weight, pieces trapped in corners and the knight that
// blocks its own c-pawn.
#include <cmath>

#include "board/position.h"
#include "eval/eval_internal.h"

int KingDangerTable[256];

namespace {

// Shelter of an outer file (a, b, g, h) by the relative rank of the nearest
// own pawn, index 1 = the colour's second rank; index 7 stands for no pawn.
// Central files (c to f) count half.
const int OuterShelter[8] = {0, 0, -11, -20, -27, -32, -35, -36};
const int NO_PAWN_SHELTER = 7;
const int NO_ENEMY_PAWN_ON_FILE = -10;

inline bool On(const Position& pos, int square, int colour, int type) {
  return pos.board[square] == MakePiece(colour, type);
}

// The pawns of one file on ranks 2 to 7 as six bits, bit k for rank k + 2
// (the file index of the rook lookup).
inline int FilePawnBits(Bitboard pawns, int file) {
  return (int)((((pawns >> file) & 0x0001010101010101ULL) * 0x0204081020408000ULL) >> 58);
}

// [colour][file][FilePawnBits of the colour's pawns]: the shelter value of
// the file by the colour's nearest pawn, counted from its second rank
// upwards; central files (c to f) count half.
int FileShelterTable[2][8][64];

// Shelter value of one file for the colour of own: its nearest pawn, and the
// file without an enemy pawn.
inline int FileShelter(Bitboard own, Bitboard enemy, int c, int file) {
  int value = FileShelterTable[c][file][FilePawnBits(own, file)];
  if (!((enemy >> file) & FILE_A)) value += NO_ENEMY_PAWN_ON_FILE;
  return value;
}

// A king on the wing is sheltered as if it stood on g1 or b1 (g8, b8).
int ShelterSquare(int c, int k) {
  const int rel = c == WHITE ? k : k ^ 56;
  int mapped = rel;
  if (rel == F1 || rel == G1 || rel == H1 || rel == F2 || rel == G2 || rel == H2) mapped = G1;
  if (rel == A1 || rel == B1 || rel == C1 || rel == A2 || rel == B2 || rel == C2) mapped = B1;
  return c == WHITE ? mapped : mapped ^ 56;
}

inline Bitboard Squares(int a, int b, int c, int d) {
  return SquareBit(a) | SquareBit(b) | SquareBit(c) | SquareBit(d);
}

// One knight caught by pawns in a corner; sign is -1 for a white knight.
int TrappedKnights(const Position& pos) {
  const int W = WHITE, B = BLACK;
  // Most positions have no knight on any of the squares below.
  if (!(Pieces(pos, W, KNIGHT) & Squares(A7, H7, A6, H6)) &&
      !(Pieces(pos, B, KNIGHT) & Squares(A2, H2, A3, H3)))
    return 0;
  int v = 0;
  if (On(pos, A7, W, KNIGHT) && On(pos, A6, B, PAWN)) v -= On(pos, B7, B, PAWN) ? 150 : 75;
  if (On(pos, H7, W, KNIGHT) && On(pos, H6, B, PAWN)) v -= On(pos, G7, B, PAWN) ? 150 : 75;
  if (On(pos, A6, W, KNIGHT) && On(pos, A5, B, PAWN) && On(pos, B6, B, PAWN)) v -= 75;
  if (On(pos, H6, W, KNIGHT) && On(pos, H5, B, PAWN) && On(pos, G6, B, PAWN)) v -= 75;
  if (On(pos, A2, B, KNIGHT) && On(pos, A3, W, PAWN)) v += On(pos, B2, W, PAWN) ? 150 : 75;
  if (On(pos, H2, B, KNIGHT) && On(pos, H3, W, PAWN)) v += On(pos, G2, W, PAWN) ? 150 : 75;
  if (On(pos, A3, B, KNIGHT) && On(pos, A4, W, PAWN) && On(pos, B3, W, PAWN)) v += 75;
  if (On(pos, H3, B, KNIGHT) && On(pos, H4, W, PAWN) && On(pos, G3, W, PAWN)) v += 75;
  return v;
}

struct BishopTrap {
  int bishop;  // White's bishop square
  int pawn;    // Black's pawn square
  int value;
};
const BishopTrap BISHOP_TRAPS[] = {
    {A7, B6, 150}, {B8, C7, 150}, {H7, G6, 150}, {G8, F7, 150}, {A6, B5, 50}, {H6, G5, 50},
};

// [colour][king square]: the file whose shelter counts, ShelterSquare's.
int ShelterFile[2][64];

// [colour]: the squares where a bishop of that colour can be trapped.
Bitboard BishopTrapSquares[2];

int TrappedBishops(const Position& pos) {
  // Most positions have no bishop on any of them.
  if (!(Pieces(pos, WHITE, BISHOP) & BishopTrapSquares[WHITE]) &&
      !(Pieces(pos, BLACK, BISHOP) & BishopTrapSquares[BLACK]))
    return 0;
  int v = 0;
  for (const BishopTrap& t : BISHOP_TRAPS) {
    if (On(pos, t.bishop, WHITE, BISHOP) && On(pos, t.pawn, BLACK, PAWN)) v -= t.value;
    if (On(pos, t.bishop ^ 56, BLACK, BISHOP) && On(pos, t.pawn ^ 56, WHITE, PAWN)) v += t.value;
  }
  return v;
}

// Rooks shut in by their own king on the wing.
int TrappedRooks(const Position& pos) {
  const Bitboard wr = Pieces(pos, WHITE, ROOK), br = Pieces(pos, BLACK, ROOK);
  const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
  int v = 0;
  if ((wk == F1 || wk == G1) && (Has(wr, G1) || Has(wr, H1) || Has(wr, H2))) v -= 50;
  if ((wk == B1 || wk == C1) && (Has(wr, A1) || Has(wr, B1) || Has(wr, A2))) v -= 50;
  if ((bk == F8 || bk == G8) && (Has(br, G8) || Has(br, H8) || Has(br, H7))) v += 50;
  if ((bk == B8 || bk == C8) && (Has(br, A8) || Has(br, B8) || Has(br, A7))) v += 50;
  return v;
}

}  // namespace

void InitKingTables() {
  BishopTrapSquares[WHITE] = BishopTrapSquares[BLACK] = 0;
  for (const BishopTrap& t : BISHOP_TRAPS) {
    BishopTrapSquares[WHITE] |= SquareBit(t.bishop);
    BishopTrapSquares[BLACK] |= SquareBit(t.bishop ^ 56);
  }
  for (int c = WHITE; c <= BLACK; c++) {
    for (int k = 0; k < 64; k++) ShelterFile[c][k] = FileOf(ShelterSquare(c, k));
    for (int bits = 0; bits < 64; bits++) {
      // The nearest pawn: the lowest relative rank rr (1..6) that holds one.
      int index = NO_PAWN_SHELTER;
      for (int rr = 6; rr >= 1; rr--) {
        const int rank = c == WHITE ? rr : 7 - rr;
        if ((bits >> (rank - 1)) & 1) index = rr;
      }
      for (int file = 0; file < 8; file++) {
        const bool central = file >= 2 && file <= 5;
        FileShelterTable[c][file][bits] = central ? OuterShelter[index] / 2 : OuterShelter[index];
      }
    }
  }
  for (int i = 0; i < 10; i++) KingDangerTable[i] = i / 3;
  KingDangerTable[10] = 5;
  KingDangerTable[11] = 7;
  for (int i = 12; i < 256; i++) {
    const int u = i - 10;
    KingDangerTable[i] = (int)((double)(u >> 1) + 20.0 * std::log((double)u));
  }
}

void EvaluateKing(const Position& pos, int c) {
  EvalRecord& e = EvalState;

  // 1-3. Shelter on the king's file and its neighbours.
  const int file = ShelterFile[c][pos.king_square[c]];
  const Bitboard own = Pieces(pos, c, PAWN), enemy = Pieces(pos, c ^ 1, PAWN);
  int shelter = FileShelter(own, enemy, c, file);
  if (file < 7) shelter += FileShelter(own, enemy, c, file + 1);
  if (file > 0) shelter += FileShelter(own, enemy, c, file - 1);
  e.mg += c == WHITE ? shelter : -shelter;

  // 4. King danger: at least two attackers are needed.
  if (e.attack_weight[c] > 255) e.attack_weight[c] = 255;
  if (e.attackers[c] < 2) {
    e.attack_weight[c] = 0;
    e.king_attack[c] = KingDangerTable[0];
  } else {
    e.king_attack[c] = KingDangerTable[e.attack_weight[c]];
  }
}

int TrappedPiecesScore(const Position& pos) {
  return TrappedKnights(pos) + TrappedBishops(pos) + TrappedRooks(pos);
}

int BlockedCPawnScore(const Position& pos) {
  int v = 0;
  if (On(pos, C3, WHITE, KNIGHT) && On(pos, C2, WHITE, PAWN) && On(pos, D4, WHITE, PAWN) &&
      !On(pos, E4, WHITE, PAWN))
    v -= 15;
  if (On(pos, C6, BLACK, KNIGHT) && On(pos, C7, BLACK, PAWN) && On(pos, D5, BLACK, PAWN) &&
      !On(pos, E5, BLACK, PAWN))
    v += 15;
  return v;
}
