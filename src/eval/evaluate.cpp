// The evaluation driver: material, the order of the terms, the lazy cut, the
// middlegame/endgame blend, the draw scale and the strength-limit noise.
#include "eval/evaluate.h"

#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/pst.h"
#include "eval/weights.h"
#include "settings/settings.h"

thread_local EvalRecord EvalState;
thread_local bool EvalCacheActive = false;

namespace {

// The whole material value of a side's pawns, by their number.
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

// More than eight pawns only come from a hand-made position record (FEN setup
// refuses them); they are valued as eight rather than read past the table.
inline int PawnCount(int n) {
  return PawnCountValue[Clamp(n, 0, 8)];
}

// Adds the noise and brings the result into the evaluation's range.
inline int AddNoiseAndClamp(const Position& pos, int r, int divisor) {
  int64_t v = (int64_t)r + StrengthNoise(pos, divisor);
  if (v < -SCORE_NON_MATE_MAX) return -SCORE_NON_MATE_MAX;
  if (v > SCORE_NON_MATE_MAX) return SCORE_NON_MATE_MAX;
  return (int)v;
}

// Phase weights, cleared accumulators and the full scale, at the start of
// both evaluations.
inline void ResetAccumulators(const Position& pos) {
  EvalRecord& e = EvalState;
  e.mg_weight = pos.game_phase < PHASE_CAP ? pos.game_phase : PHASE_CAP;
  e.eg_weight = PHASE_CAP - e.mg_weight;
  e.mg = e.eg = 0;
  e.pawn_mg[WHITE] = e.pawn_mg[BLACK] = 0;
  e.pawn_eg[WHITE] = e.pawn_eg[BLACK] = 0;
  e.scale = FULL_SCALE;
}

// The evaluations of recent positions of the running search (one cache per
// searcher thread), by key: the
// estimate of the lazy cut and, when it was computed, the full value, both
// before the draw scale. Within one search the weights stand still, so the
// same position always gives the same two values.
struct EvalCacheEntry {
  uint64_t key;
  int32_t lazy;
  int32_t full;
};
enum { EVAL_CACHE_SIZE = 4096 };
const int32_t NOT_EVALUATED = INT32_MIN;
thread_local EvalCacheEntry EvalCache[EVAL_CACHE_SIZE];

// Whether a White-view estimate lies so far outside the window, seen from
// the side to move, that the rest of the evaluation cannot bring it back.
inline bool OutsideLazyMargin(int estimate, bool white_to_move, int alpha, int beta) {
  const int64_t v = white_to_move ? estimate : -estimate;
  return !((int64_t)alpha - LAZY_MARGIN < v && v < (int64_t)beta + LAZY_MARGIN);
}

inline int Blend(int score) {
  const EvalRecord& e = EvalState;
  return score + e.mg * e.mg_weight / PHASE_CAP + e.eg * e.eg_weight / PHASE_CAP;
}

}  // namespace

void InitEvalTables() {
  SetDefaultWeights();
  InitPstTables();
  InitPieceTables();
  InitPawnTables();
  InitKingTables();
  InitEndgameTables();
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

int64_t StrengthNoise(const Position& pos, int divisor) {
  if (!Options.limit_strength || Options.uci_elo > 2599) return 0;
  int64_t d = (2600 - (int64_t)Options.uci_elo) / divisor;
  // Just below 2600 the divisor truncates to 0; the noise there would be
  // under a centipawn, so it is left out.
  if (d <= 0) return 0;
  return d / 2 - (int64_t)(pos.key % (uint64_t)d);
}

void StartEvalCache() {
  for (EvalCacheEntry& entry : EvalCache) entry = EvalCacheEntry{0, 0, NOT_EVALUATED};
  EvalCacheActive = true;
}

void StopEvalCache() {
  EvalCacheActive = false;
}

namespace {

// Steps 1-12: the value before the draw scale, from White's view. lazy gets
// the estimate of the lazy cut; full tells whether the pieces and kings were
// evaluated as well.
int UnscaledValue(const Position& pos, int alpha, int beta, int* lazy, bool* full) {
  EvalRecord& e = EvalState;
  const int white_to_move = pos.side_to_move == WHITE;

  // 1-2. Material, and the pawnless-ending term.
  int score = MaterialScore(pos);
  if (!pos.type_bb[PAWN]) score += PawnlessScore(pos);

  // 3. Phase weights, cleared accumulators, full scale.
  ResetAccumulators(pos);

  // 4. Tempo.
  score += white_to_move ? TEMPO : -TEMPO;

  // 5-7. Pawn structure, trapped pieces, piece-square sums.
  EvaluatePawns(pos);
  score += TrappedPiecesScore(pos);
  e.mg += pos.pst_mg[WHITE] - pos.pst_mg[BLACK];
  e.eg += pos.pst_eg[WHITE] - pos.pst_eg[BLACK];

  // 8. Lazy cut: far outside the window the estimate is good enough.
  int r = Blend(score);
  *lazy = r;
  *full = !OutsideLazyMargin(r, white_to_move, alpha, beta);
  if (!*full) return r;

  // 9-10. Attack sets, then the piece and king terms, White before Black.
  PrepareAttackSets(pos);
  EvaluateKnights(pos, WHITE);
  EvaluateKnights(pos, BLACK);
  EvaluateBishops(pos, WHITE);
  EvaluateBishops(pos, BLACK);
  EvaluateRooks(pos, WHITE);
  EvaluateRooks(pos, BLACK);
  EvaluateQueens(pos, WHITE);
  EvaluateQueens(pos, BLACK);
  EvaluateKing(pos, WHITE);
  EvaluateKing(pos, BLACK);

  // 11. Each colour's mobility and king attack by its percentage.
  for (int c = WHITE; c <= BLACK; c++) {
    e.mob_mg[c] = e.mob_mg[c] * Weights.mobility_pct[c] / 100;
    e.mob_eg[c] = e.mob_eg[c] * Weights.mobility_pct[c] / 100;
    e.king_attack[c] = e.king_attack[c] * Weights.attack_pct[c] / 100;
  }
  e.mg += e.mob_mg[WHITE] - e.mob_mg[BLACK] + e.piece_mg[WHITE] - e.piece_mg[BLACK];
  e.eg += e.mob_eg[WHITE] - e.mob_eg[BLACK] + e.piece_eg[WHITE] - e.piece_eg[BLACK];

  // 12. The blend, the king attacks and the blocked c-pawn outside it.
  return Blend(score) + e.king_attack[WHITE] - e.king_attack[BLACK] + BlockedCPawnScore(pos);
}

// The same, from the cache when the running search has met the position: a
// cached estimate answers when it falls outside the lazy margin, a cached
// full value when the window needs one.
int CachedUnscaledValue(const Position& pos, int alpha, int beta) {
  int lazy = 0;
  bool full = false;
  if (!EvalCacheActive) return UnscaledValue(pos, alpha, beta, &lazy, &full);
  EvalCacheEntry& slot = EvalCache[pos.key & (EVAL_CACHE_SIZE - 1)];
  if (slot.key == pos.key) {
    if (OutsideLazyMargin(slot.lazy, pos.side_to_move == WHITE, alpha, beta)) {
      EvalState.scale = FULL_SCALE;
      return slot.lazy;
    }
    if (slot.full != NOT_EVALUATED) {
      EvalState.scale = FULL_SCALE;
      return slot.full;
    }
  }
  const int r = UnscaledValue(pos, alpha, beta, &lazy, &full);
  slot = EvalCacheEntry{pos.key, lazy, full ? r : NOT_EVALUATED};
  return r;
}

}  // namespace

int Evaluate(const Position& pos, int alpha, int beta) {
  int r = CachedUnscaledValue(pos, alpha, beta);

  // 13. Draw scale; a zero score is kept off the draw value first.
  if (r == 0) r = 1;
  ScaleForDraw(pos, r);
  r = r * EvalState.scale / FULL_SCALE;

  // 14-15. Strength noise, range, side to move.
  r = AddNoiseAndClamp(pos, r, 10);
  return pos.side_to_move == WHITE ? r : -r;
}

int EvaluateFast(const Position& pos) {
  int score = MaterialScore(pos);
  if (!pos.type_bb[PAWN]) score += PawnlessScore(pos);
  ResetAccumulators(pos);
  EvaluatePawns(pos);
  EvalState.mg += pos.pst_mg[WHITE] - pos.pst_mg[BLACK];
  EvalState.eg += pos.pst_eg[WHITE] - pos.pst_eg[BLACK];

  int r = Blend(score) + (pos.side_to_move == WHITE ? TEMPO : -TEMPO);
  ScaleForDraw(pos, r);
  r = r * EvalState.scale / FULL_SCALE;
  r = AddNoiseAndClamp(pos, r, 15);
  if (r == 0) r = 1;
  return pos.side_to_move == WHITE ? r : -r;
}
