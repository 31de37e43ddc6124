#include "search/strength.h"

#include "board/position.h"
#include "search/movepicker.h"
#include "settings/settings.h"

int EffectiveElo() {
  int e = Options.uci_elo;
  return e < 600 ? 600 : (e > 2600 ? 2600 : e);
}

bool StrengthLimited() {
  return Options.limit_strength && EffectiveElo() < 2600;
}

bool SkipForStrength(const Position& pos, int ply, int depth, int label, Move move, Move last_move,
                     bool in_check) {
  // 1. Full strength, no limit, or the root: every move is searched.
  if (!StrengthLimited() || ply == 0) return false;
  const int e = EffectiveElo();
  const uint64_t key = pos.key;
  const int from = MoveFrom(move), to = MoveTo(move);

  // 2. Recaptures on the square of the last move.
  if (to == MoveTo(last_move) && e >= 1000) return false;
  // 3. White pawn captures (the pawn now stands on another file).
  if (pos.board[to] == MakePiece(WHITE, PAWN) && FileOf(from) != FileOf(to) && e >= 1200)
    return false;
  // 4. Short captures: all of them from 1300, and from 1000 a share that
  // grows with the rating (a key-dependent 1 in 300 more for each point), so
  // that the strength does not fall off a cliff below 1300.
  if ((label == SOURCE_GOOD_CAPTURE || label == SOURCE_BAD_CAPTURE) &&
      (e >= 1300 || (e >= 1000 && (key >> 32) % 300 < (uint64_t)(e - 1000)))) {
    int df = FileOf(from) - FileOf(to), dr = RankOf(from) - RankOf(to);
    if ((df < 0 ? -df : df) + (dr < 0 ? -dr : dr) <= 4) return false;
  }
  // 5. Queen promotions.
  if (MoveKind(move) == MOVE_PROMOTE_QUEEN && e >= 1400) return false;

  // 6. Check evasions and the first plies of the tree.
  bool try_low_band = true;
  if (in_check) {
    if (e >= 1500) return false;
  } else if (e >= 1600) {
    if (ply <= 2) return false;
    if (e >= 1900 && ply == 3) return false;
    if (e >= 2300 && ply == 4) return false;
    try_low_band = false;
  }
  // 7.-9. Rating bands keep a key-dependent share of the early plies.
  if (try_low_band && e >= 1301 && e <= 1600 && ply <= 2 && (uint64_t)(1600 - e) < key % 300)
    return false;
  if (e >= 1601 && e <= 1900 && ply <= 3 && (uint64_t)(1900 - e) < key % 300) return false;
  if (e >= 1901 && e <= 2300 && ply <= 4 && (uint64_t)(2300 - e) < key % 300) return false;

  // 10. Everything else is dropped with a chance that falls with the rating
  // and with the depth left; hash moves and killers are spared more often.
  int h = (int)(key % (uint64_t)e);
  if (label == SOURCE_HASH || label == SOURCE_KILLER) h = h * 2 * e / 2600;
  return h + depth < 2600 - e;
}
