// The quiescence search: captures and promotions until the position is quiet,
// standing pat on the static evaluation.
#include <cassert>

#include "board/exchange.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "search/line.h"
#include "search/movepicker.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

namespace {

// The most a capture of this piece type (NO_TYPE: en passant or a plain
// promotion) can plausibly gain, with a margin: the default piece values plus
// DELTA_MARGIN, and nothing for a king. Deliberately fixed: changing a
// piece-value option leaves it alone.
const int DELTA_MARGIN = 150;
constexpr int DeltaOf(int type) {
  return type == KING ? 0 : DEFAULT_PIECE_VALUE[type] + DELTA_MARGIN;
}
const int DeltaValue[7] = {DeltaOf(PAWN),  DeltaOf(KNIGHT), DeltaOf(BISHOP), DeltaOf(ROOK),
                           DeltaOf(QUEEN), DeltaOf(KING),   DeltaOf(NO_TYPE)};

}  // namespace

int Quiesce(Position& pos, int ply, int alpha, int beta, Move* pv) {
  assert(alpha < beta);
  // 1. Node accounting and the input poll.
  pv[0] = 0;
  CountNodeAndPoll();

  // The fifty-move rule holds here as in the full-width nodes: a leaf there
  // hands the position over before its own draw test.
  if (pos.reversible_plies >= FIFTY_MOVE_PLIES && ply > 0)
    return FiftyMoveScore(pos, ply, SideInCheck(pos));

  // The static evaluation comes first, although the table may decide the
  // node without it: it has no effect besides its value, and meanwhile the
  // table entry (prefetched by the parent) arrives from memory.
  const int static_eval = Evaluate(pos, alpha, beta);

  // 2. Table probe: every stored entry is deep enough here.
  Move hash_move = 0;
  int table_score = 0;
  if (TransProbe(pos.key, alpha, beta, 1, ply, &hash_move, &table_score)) return table_score;

  // The hash move's child starts loading while this node evaluates, when the
  // move is one this search tries (a capture, en passant or a promotion).
  if (hash_move != 0 &&
      (pos.board[MoveTo(hash_move)] != NO_PIECE || MoveKind(hash_move) >= MOVE_EN_PASSANT) &&
      MoveKind(hash_move) != MOVE_DOUBLE_PUSH && IsPseudoLegal(pos, hash_move))
    TransPrefetch(KeyAfterMove(pos, hash_move));

  // 3. An aborted search unwinds.
  if (SearchAborted()) return 0;

  // 4. A repetition is a draw.
  if (pos.reversible_plies > 3 && IsRepetition(pos)) return 0;

  // 5. The line cannot grow any longer.
  if (ply > MAX_PLY - 2) return static_eval;

  // 6. Stand pat.
  int best = static_eval;
  if (best >= beta) return best;
  if (best > alpha) alpha = best;

  // 7. Most valuable victim first, least valuable attacker next; plain
  // promotions after every capture; the hash move before all.
  Move moves[MAX_MOVES];
  int values[MAX_MOVES];
  const int count = (int)(GenerateCaptureMoves(pos, moves) - moves);
  for (int i = 0; i < count; i++)
    values[i] = CaptureOrderValue(pos, moves[i]) + (moves[i] == hash_move ? 1000 : 0);

  // 8. The best remaining move comes first; equal values keep their order.
  SortByValue(moves, values, count);

  Move line[PV_SIZE];
  for (int next = 0; next < count; next++) {
    const Move move = moves[next];
    const int from = MoveFrom(move), to = MoveTo(move);
    const int victim = PieceType(pos.board[to]);

    // 9.1 Delta pruning: even winning the piece cannot reach alpha.
    if (best + DeltaValue[victim] < alpha) continue;

    // 9.2 Exchange pruning of captures of cheaper pieces that lose material.
    if (MayLoseMaterial(pos, move) &&
        StaticExchange(pos, from, to) < -SearchParams.bad_capture_margin)
      continue;

    // 9.3 The next move's table entry loads while this one is searched.
    if (next + 1 < count) TransPrefetch(KeyAfterMove(pos, moves[next + 1]));
    UndoInfo undo;
    MakeMove(pos, move, undo);
    TransPrefetch(pos.key);
    if (LeftKingAttacked(pos)) {
      UnmakeMove(pos, move, undo);
      continue;
    }

    // 9.4 - 9.5 Search the capture; an aborted search unwinds.
    int score = -Quiesce(pos, ply + 1, -beta, -alpha, line);
    UnmakeMove(pos, move, undo);
    if (SearchAborted()) return 0;

    // 9.6 Cut-off.
    if (score >= beta) {
      TransStore(pos.key, move, score, BOUND_LOWER, 1, ply);
      return score;
    }

    // 9.7 A new best capture; above alpha it becomes the line.
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        SetLine(pv, move, line);
      }
    }
  }

  // 10. Store the result: exact with a line, else an upper bound.
  if (pv[0] != 0)
    TransStore(pos.key, pv[0], best, BOUND_EXACT, 1, ply);
  else
    TransStore(pos.key, NO_MOVE, best, BOUND_UPPER, 1, ply);
  return best;
}
