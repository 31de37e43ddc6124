#include "eval/evaluate.h"

#include "board/position.h"
#include "eval/pst.h"
#include "eval/weights.h"

namespace {

const int TEMPO = 5;
const int LAZY_MARGIN = 180;

const int PawnCountValue[9] = {-40, 90, 180, 270, 360, 450, 540, 630, 720};

// [major balance + 4][minor balance + 4]
// clang-format off
const int ImbalanceTable[9][9] = {
  {-80, -80, -80, -80, -50,   0,   0,   0,   0},
  {-80, -80, -80, -80, -50,   0,   0,   0,   0},
  {-80, -80, -80, -80, -50,   0,   0,   0,   0},
  {-80, -80, -80, -80, -50, -10,  60,   0,   0},
  {-40, -40, -40, -40,   0,  40,  40,  40,  40},
  {  0,   0, -60,  10,  50,  80,  80,  80,  80},
  {  0,   0,   0,   0,  50,  80,  80,  80,  80},
  {  0,   0,   0,   0,  50,  80,  80,  80,  80},
  {  0,   0,   0,   0,  50,  80,  80,  80,  80},
};
// clang-format on

inline int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// More than eight pawns only come from hand-written positions; they are
// valued as eight.
inline int PawnCount(int n) {
  return PawnCountValue[n > 8 ? 8 : n];
}

}  // namespace

void InitEvalTables() {
  SetDefaultWeights();
  InitPstTables();
}

int MaterialScore(const Position& pos) {
  const int32_t(*n)[6] = pos.piece_count;
  int m = pos.material[WHITE] - pos.material[BLACK] + PawnCount(n[WHITE][PAWN]) -
          PawnCount(n[BLACK][PAWN]);
  if (n[WHITE][BISHOP] >= 2) m += Weights.bishop_pair;
  if (n[BLACK][BISHOP] >= 2) m -= Weights.bishop_pair;
  if (n[WHITE][KNIGHT] >= 2) m += Weights.knight_pair;
  if (n[BLACK][KNIGHT] >= 2) m -= Weights.knight_pair;
  int minor = (n[WHITE][KNIGHT] - n[BLACK][KNIGHT]) + (n[WHITE][BISHOP] - n[BLACK][BISHOP]);
  int major = (n[WHITE][ROOK] - n[BLACK][ROOK]) + 2 * (n[WHITE][QUEEN] - n[BLACK][QUEEN]);
  m += ImbalanceTable[Clamp(major, -4, 4) + 4][Clamp(minor, -4, 4) + 4];
  return m;
}

int Evaluate(const Position& pos, int alpha, int beta) {
  int score = MaterialScore(pos);
  int mg_weight = pos.game_phase < 24 ? pos.game_phase : 24;
  int eg_weight = 24 - mg_weight;
  int mg = pos.pst_mg[WHITE] - pos.pst_mg[BLACK];
  int eg = pos.pst_eg[WHITE] - pos.pst_eg[BLACK];
  score += pos.side_to_move == WHITE ? TEMPO : -TEMPO;
  int r = score + mg * mg_weight / 24 + eg * eg_weight / 24;
  int v = pos.side_to_move == WHITE ? r : -r;
  (void)v;
  (void)alpha;
  (void)beta;
  (void)LAZY_MARGIN;
  if (r == 0) r = 1;
  r = Clamp(r, -29999, 29999);
  return pos.side_to_move == WHITE ? r : -r;
}

int EvaluateFast(const Position& pos) {
  int score = MaterialScore(pos);
  int mg_weight = pos.game_phase < 24 ? pos.game_phase : 24;
  int eg_weight = 24 - mg_weight;
  int mg = pos.pst_mg[WHITE] - pos.pst_mg[BLACK];
  int eg = pos.pst_eg[WHITE] - pos.pst_eg[BLACK];
  int r = score + mg * mg_weight / 24 + eg * eg_weight / 24;
  r += pos.side_to_move == WHITE ? TEMPO : -TEMPO;
  r = Clamp(r, -29999, 29999);
  if (r == 0) r = 1;
  return pos.side_to_move == WHITE ? r : -r;
}
