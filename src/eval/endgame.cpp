// Endgame knowledge: driving a bare or weak king in pawnless endings, and the
// draw scale for material that is hard or impossible to win.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/pst.h"
#include "eval/weights.h"

int KingDistanceBonus[64][64];
int KbnLightCornerTable[64];
int KbnDarkCornerTable[64];

namespace {

// Light-cornered table as a board, rank 8 on the first row: 0 in the light
// corners a8 and h1, 100 in the dark corners a1 and h8.
// clang-format off
const int LightCornerBoard[64] = {
    0,   0,  15,  30,  45,  60,  85, 100,
    0,  15,  30,  45,  60,  85, 100,  85,
   15,  30,  45,  60,  85, 100,  85,  60,
   30,  45,  60,  85, 100,  85,  60,  45,
   45,  60,  85, 100,  85,  60,  45,  30,
   60,  85, 100,  85,  60,  45,  30,  15,
   85, 100,  85,  60,  45,  30,  15,   0,
  100,  85,  60,  45,  30,  15,   0,   0,
};
// clang-format on

inline int Abs(int v) {
  return v < 0 ? -v : v;
}

// True when the king stands on the pawn's file in front of it (towards rank 8
// for a white pawn, rank 1 for a black one).
inline bool KingAhead(int king, int pawn, int pawn_colour) {
  return (ForwardFileMask[pawn_colour][pawn] >> king) & 1;
}

// The king stands on a square of a colour that none of the colour's bishops
// covers.
inline bool KingOnUncoveredColour(const Position& pos, int bishop_colour, int king) {
  const Bitboard bishops = Pieces(pos, bishop_colour, BISHOP);
  const Bitboard k = SquareBit(king);
  return (!(bishops & LIGHT_SQUARES) && (k & LIGHT_SQUARES)) ||
         (!(bishops & DARK_SQUARES) && (k & DARK_SQUARES));
}

// The scale a rule sets, or FULL_SCALE when no rule matches; the rules are
// tried in order and the first match decides.
int DrawScale(const Position& pos, int s) {
  const int W = pos.material[WHITE], B = pos.material[BLACK];
  const int Wp = pos.piece_count[WHITE][PAWN], Bp = pos.piece_count[BLACK][PAWN];
  const int N = PieceValue[KNIGHT], Bv = PieceValue[BISHOP];
  const int R = PieceValue[ROOK], Q = PieceValue[QUEEN];
  const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
  const Bitboard wb = Pieces(pos, WHITE, BISHOP), bb = Pieces(pos, BLACK, BISHOP);

  // 1. Too much material or too many pawns.
  if (W > 1400 || B > 1400 || Wp > 2 || Bp > 2) return FULL_SCALE;
  // 2-3. The better side has no pawn and less than a rook.
  if (Wp == 0 && W < 400 && s > 0) return 0;
  if (Bp == 0 && B < 400 && s < 0) return 0;
  // 4. Pawnless balances.
  if (Wp == 0 && Bp == 0) {
    if (W == 2 * N && s < 0) return 0;
    if (B == 2 * N && s > 0) return 0;
    if ((W == R && B == R) || (W == N + Bv && (B == Bv || B == N || B == R)) ||
        (B == N + Bv && (W == Bv || W == N || W == R)) || (W == 2 * Bv && (B == Bv || B == R)) ||
        (B == 2 * Bv && (W == Bv || W == R)))
      return 8;
  }
  // 5-10. A minor piece up with no pawn against the bare major piece.
  if (Wp == 0 && W == R && B > 0 && s > 0) return 32;
  if (Bp == 0 && B == R && W > 0 && s < 0) return 32;
  if (Wp == 0 && (W == R + Bv || W == R + N) && B == R && s > 0) return 32;
  if (Bp == 0 && (B == R + Bv || B == R + N) && W == R && s < 0) return 32;
  if (Wp == 0 && (W == Q + Bv || W == Q + N) && B == Q && s > 0) return 32;
  if (Bp == 0 && (B == Q + Bv || B == Q + N) && W == Q && s < 0) return 32;
  // 11. Bishops of opposite colours.
  if (W == Bv && B == Bv &&
      (((wb & LIGHT_SQUARES) && (bb & DARK_SQUARES)) ||
       ((wb & DARK_SQUARES) && (bb & LIGHT_SQUARES))))
    return 32;
  // 12-13. Bishop and pawn against a minor piece whose king blocks the pawn
  // on a square the bishop cannot reach.
  if (W == Bv && (B == Bv || B == N) && Wp == 1 && Bp == 0) {
    const int pawn = LowestSquare(Pieces(pos, WHITE, PAWN));
    if (KingAhead(bk, pawn, WHITE) && KingOnUncoveredColour(pos, WHITE, bk)) return 0;
  }
  if ((W == Bv || W == N) && B == Bv && Bp == 1 && Wp == 0) {
    const int pawn = LowestSquare(Pieces(pos, BLACK, PAWN));
    if (KingAhead(wk, pawn, BLACK) && KingOnUncoveredColour(pos, BLACK, wk)) return 0;
  }
  // 14-15. Rook and pawn against rook: the king in front of the pawn, or the
  // rook stuck in front of a rook pawn on the seventh.
  if (W == R && B == R && Wp == 1 && Bp == 0) {
    const int pawn = LowestSquare(Pieces(pos, WHITE, PAWN));
    const Bitboard wr = Pieces(pos, WHITE, ROOK), br = Pieces(pos, BLACK, ROOK);
    if (KingAhead(bk, pawn, WHITE)) return 32;
    if (pawn == A7 && Has(wr, A8) && (br & FILE_A) && (bk == G7 || bk == H7)) return 0;
    if (pawn == H7 && Has(wr, H8) && (br & FILE_H) && (bk == A7 || bk == B7)) return 0;
  }
  if (W == R && B == R && Bp == 1 && Wp == 0) {
    const int pawn = LowestSquare(Pieces(pos, BLACK, PAWN));
    const Bitboard wr = Pieces(pos, WHITE, ROOK), br = Pieces(pos, BLACK, ROOK);
    if (KingAhead(wk, pawn, BLACK)) return 32;
    if (pawn == A2 && Has(br, A1) && (wr & FILE_A) && (wk == G2 || wk == H2)) return 0;
    if (pawn == H2 && Has(br, H1) && (wr & FILE_H) && (wk == A2 || wk == B2)) return 0;
  }
  return FULL_SCALE;
}

}  // namespace

void InitEndgameTables() {
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      KingDistanceBonus[a][b] = 14 - Abs(RankOf(a) - RankOf(b)) - Abs(FileOf(a) - FileOf(b));
    }
  }
  for (int s = 0; s < 64; s++) {
    KbnLightCornerTable[s] = LightCornerBoard[(7 - RankOf(s)) * 8 + FileOf(s)];
  }
  // The dark-cornered table is the left-right mirror.
  for (int s = 0; s < 64; s++) KbnDarkCornerTable[s] = KbnLightCornerTable[s ^ 7];
}

int PawnlessScore(const Position& pos) {
  const int W = pos.material[WHITE], B = pos.material[BLACK];
  const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
  const int knight_bishop = PieceValue[KNIGHT] + PieceValue[BISHOP];
  int p = 0;
  if (W == 0) p -= 50;
  if (B == 0) p += 50;
  if (W - B > 100 && B < 600) {
    // White drives the black king to the edge and stays close to it.
    p += 40 - PstEg[BLACK][KING][bk] + KingDistanceBonus[wk][bk];
    if (W == knight_bishop) {
      const Bitboard bishops = Pieces(pos, WHITE, BISHOP);
      if (bishops & LIGHT_SQUARES) p -= 2 * KbnLightCornerTable[bk];
      if (bishops & DARK_SQUARES) p -= 2 * KbnDarkCornerTable[bk];
    }
  } else if (W - B < -100 && W < 600) {
    p += PstEg[WHITE][KING][wk] - 40 - KingDistanceBonus[wk][bk];
    if (B == knight_bishop) {
      const Bitboard bishops = Pieces(pos, BLACK, BISHOP);
      if (bishops & LIGHT_SQUARES) p += 2 * KbnLightCornerTable[wk];
      if (bishops & DARK_SQUARES) p += 2 * KbnDarkCornerTable[wk];
    }
  }
  return p;
}

void ScaleForDraw(const Position& pos, int score) {
  const int scale = DrawScale(pos, score);
  if (scale != FULL_SCALE) EvalState.scale = scale;
}
