// The principal-variation search: one node procedure serves the root, PV
// nodes and null-window nodes. The numbered comments follow the order in
// which a node does its work.
#include "search/search.h"

#include <cassert>

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/learning.h"
#include "search/line.h"
#include "search/movepicker.h"
#include "search/search_internal.h"
#include "search/strength.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

SearchParameters SearchParams;

namespace {

const int NO_EVAL = -32767;
// A window whose bounds lie within this holds no mate score.
const int WIN_BOUND = SCORE_NON_MATE_MAX - 1;

// Reverse futility: a node at most this deep whose evaluation is this far
// above beta per depth unit is not searched.
const int REVERSE_FUTILITY_DEPTH = 3 * DEPTH_UNIT;
const int REVERSE_FUTILITY_MARGIN = 40;

// Null move: tried only with more piece material than a lone knight; the
// pass is searched this much shallower, less a quarter of what is left; a
// cut-off with less piece material than NULL_VERIFY_MATERIAL (zugzwang is
// likely) is confirmed by a search of the node itself, a ply shallower still.
const int NULL_MIN_MATERIAL = DEFAULT_PIECE_VALUE[KNIGHT];
const int NULL_REDUCTION = 3 * DEPTH_UNIT;
const int NULL_VERIFY_MATERIAL = 1600;
const int NULL_VERIFY_REDUCTION = DEPTH_UNIT;

// Internal iterative deepening: PV nodes from this depth on, searched this
// much shallower.
const int IID_MIN_DEPTH = 4 * DEPTH_UNIT;
const int IID_REDUCTION = 2 * DEPTH_UNIT;

// Late moves of non-PV nodes. At shallow depths moves after the first
// LMP_MIN_SEARCHED are pruned when their from/to counter says they often
// fail, and all moves after LMP_MAX_SEARCHED. Deeper, quiet moves are
// reduced by LMR_QUIET_REDUCTION and one unit more for each LMRstep moves
// beyond LMRbase (up to LMR_QUIET_STEPS more), bad captures by
// LMR_BAD_CAPTURE_REDUCTION.
const int LMP_MIN_SEARCHED = 12;
const int LMP_MAX_SEARCHED = 20;
const int LMR_QUIET_REDUCTION = 5;
const int LMR_QUIET_STEPS = 4;
const int LMR_BAD_CAPTURE_REDUCTION = 2;
// The root of a second or later line (MultiPV) searches this many moves at
// full depth and reduces the quiet moves after them like a late move.
const int LATER_LINE_FULL_MOVES = 3;

// The from/to counter: every searched move lowers its entry by
// FROM_TO_TRIED, a quiet move that cuts off (or ends as a PV node's best)
// raises it by FROM_TO_BONUS, and a reduced move gets FROM_TO_REDUCED. Only
// moves at FROM_TO_FAILING or below are pruned late or reduced.
const int FROM_TO_TRIED = 1;
const int FROM_TO_BONUS = 8;
const int FROM_TO_REDUCED = 51;
const int FROM_TO_FAILING = 49;

inline bool OnEdge(int square) {
  int f = FileOf(square), r = RankOf(square);
  return f == 0 || f == 7 || r == 0 || r == 7;
}

inline int ClampScore(int score) {
  if (score < -SCORE_NON_MATE_MAX) return -SCORE_NON_MATE_MAX;
  return score > SCORE_NON_MATE_MAX ? SCORE_NON_MATE_MAX : score;
}

// Rewards a quiet move that cut the node off or ended as its best move;
// called with the move taken back.
void GoodMoveUpdate(const Position& pos, Move move, int ply, int depth) {
  int from = MoveFrom(move), to = MoveTo(move);
  if (pos.board[to] != NO_PIECE || IsPromotion(move) || MoveKind(move) == MOVE_EN_PASSANT) return;
  ThisSearcher.ordering.from_to[from][to] += FROM_TO_BONUS;
  int plies = depth / DEPTH_UNIT;
  ThisSearcher.ordering.history[pos.board[from]][to] += plies * plies;
  if (move != ThisSearcher.ordering.killers[ply][0]) {
    ThisSearcher.ordering.killers[ply][1] = ThisSearcher.ordering.killers[ply][0];
    ThisSearcher.ordering.killers[ply][0] = move;
  }
}

int Node(Position& pos, int ply, int alpha, int beta, int depth, int is_pv, int after_null,
         Move last_move, Move* pv, int in_check);

// The position after a move, whose check test the caller has made: with less
// than a ply left after the check extension it goes straight to quiescence,
// as the node procedure would send it.
inline int Child(Position& pos, int ply, int alpha, int beta, int depth, int is_pv, Move move,
                 Move* pv, int in_check) {
  if (depth + (in_check ? DEPTH_UNIT : 0) < DEPTH_UNIT) return Quiesce(pos, ply, alpha, beta, pv);
  return Node(pos, ply, alpha, beta, depth, is_pv, NOT_AFTER_NULL, move, pv, in_check);
}

// in_check must be SideInCheck of the position.
int Node(Position& pos, int ply, int alpha, int beta, int depth, int is_pv, int after_null,
         Move last_move, Move* pv, int in_check) {
  assert(alpha < beta);
  OrderingTables& ordering = ThisSearcher.ordering;
  const bool root = ply == 0;
  const SearchParameters& sp = SearchParams;

  // 1. The root keeps its line until a move beats alpha. A second or later
  // line (MultiPV) is searched without the clock's extension.
  if (root && IsMainSearcher()) {
    if (ThisSearcher.pv_index == 0) TimeControl.first_root_move = 1;
  } else {
    pv[0] = 0;
  }

  // 2. Check extension.
  if (in_check) depth += DEPTH_UNIT;

  // 3. Less than a ply left: resolve captures only.
  if (depth < DEPTH_UNIT) return Quiesce(pos, ply, alpha, beta, pv);

  // 4. Node accounting and the input poll.
  CountNodeAndPoll();
  if (SearchAborted()) return 0;

  // 5. Repetition and the fifty-move rule. Neither applies at the root: the
  // root must always produce a move, even when the game could be claimed.
  if (pos.reversible_plies > 3 && !root) {
    if (IsRepetition(pos)) return 0;
    if (pos.reversible_plies >= FIFTY_MOVE_PLIES) return FiftyMoveScore(pos, ply, in_check);
  }

  // 6. Material that cannot win.
  if (!in_check && !root && IsMaterialDraw(pos)) return 0;

  // 7. A learned score two plies below the root, when it is deep enough
  // (not while the strength is actually limited).
  if (ply == 2 && Options.position_learning && !StrengthLimited() && IsMainSearcher()) {
    int learned = 0;
    if (LearnProbe(pos, depth, &learned)) return learned;
  }

  // 8. Mate-distance pruning.
  if (alpha < ply - SCORE_MATE) alpha = ply - SCORE_MATE;
  if (beta > SCORE_MATE - ply) beta = SCORE_MATE - ply;
  if (alpha >= beta) return alpha;

  // 9. Table probe: the hash move, and a cut-off when the entry is deep
  // enough and its bound lies outside the window. The root of a second or
  // later line (MultiPV) leaves out the first moves of the lines found
  // before it, so the root's entry, which the first line writes, neither
  // decides it nor is overwritten by it; its first move to try is its own
  // line's from the last iteration.
  Move hash_move = 0;
  int table_score = 0;
  const bool later_line = root && ThisSearcher.pv_index > 0;
  // With helpers, the root's entry may be a helper's deeper iteration: a
  // cut-off there would end this iteration at once with the line of the
  // last one, so the root is always searched.
  if (TransProbe(pos.key, alpha, beta, depth, ply, &hash_move, &table_score) && !later_line &&
      !(root && ActiveSearchers.load(std::memory_order_relaxed) > 1))
    return table_score;
  if (later_line) hash_move = pv[0];

  // 10. The line cannot grow any longer.
  if (ply > MAX_PLY - 2) return Evaluate(pos, alpha, beta);

  int eval = NO_EVAL;
  int threat = NO_SQUARE;  // stays so in PV nodes, which try no null move
  const int side = pos.side_to_move;
  Move line[PV_SIZE];

  // The children searched first, if any, start loading from the table while
  // this node evaluates: the one after a pass and the one after the hash
  // move.
  const bool null_candidate = !is_pv && sp.null_move && !after_null && !in_check &&
                              beta <= WIN_BOUND && pos.material[side] > NULL_MIN_MATERIAL &&
                              depth >= sp.null_depth;
  if (null_candidate) TransPrefetch(KeyAfterNullMove(pos));
  if (hash_move != 0 && IsPseudoLegal(pos, hash_move)) TransPrefetch(KeyAfterMove(pos, hash_move));

  // 11. Reverse futility: far enough above beta, a shallow node is not
  // searched.
  if (!is_pv && depth <= REVERSE_FUTILITY_DEPTH && beta <= WIN_BOUND && !in_check) {
    eval = EvaluateFast(pos);
    const int margin = REVERSE_FUTILITY_MARGIN * depth;
    if (eval - margin >= beta) return eval - margin;
  }

  // 12. Null move: if passing still holds beta, the node is cut off. With
  // little material (zugzwang is likely) the cut-off must be confirmed by a
  // reduced search of the node itself. The opponent's reply to the pass
  // marks the threatened square for the move picker.
  if (null_candidate) {
    if (depth > sp.null_depth) {
      if (Evaluate(pos, alpha, beta) >= beta) {
        UndoInfo undo;
        MakeNullMove(pos, undo);
        TransPrefetch(pos.key);
        const int rest = depth - NULL_REDUCTION;
        const int null_depth = rest - rest / 4;
        int score =
            -Search(pos, ply + 1, -beta, -beta + 1, null_depth, NOT_PV, AFTER_NULL, NO_MOVE, line);
        Move reply = TransMove(pos.key);
        if (reply != 0) threat = MoveTo(reply);
        UnmakeNullMove(pos, undo);
        if (SearchAborted()) return 0;
        if (score >= beta) {
          bool holds = true;
          if (pos.material[side] < NULL_VERIFY_MATERIAL) {
            int verified = Search(pos, ply, alpha, beta, null_depth - NULL_VERIFY_REDUCTION, NOT_PV,
                                  NOT_AFTER_NULL, NO_MOVE, line);
            if (SearchAborted()) return 0;
            if (verified < beta)
              holds = false;
            else
              score = verified;
          }
          if (holds) {
            if (hash_move == 0) TransStore(pos.key, NO_MOVE, score, BOUND_LOWER, depth, ply);
            return ClampScore(score);
          }
        }
      }
    } else if (depth == sp.null_depth) {
      UndoInfo undo;
      MakeNullMove(pos, undo);
      TransPrefetch(pos.key);
      int score = -Quiesce(pos, ply, -beta, -beta + 1, line);
      UnmakeNullMove(pos, undo);
      if (score >= beta) return score;
    }
  }

  // 13. Internal iterative deepening: a PV node without a hash move finds one
  // by a shallower search of itself.
  if (is_pv && hash_move == 0 && !in_check && depth >= IID_MIN_DEPTH) {
    line[0] = 0;
    SearchPv(pos, ply, alpha, beta, depth - IID_REDUCTION, NO_MOVE, line);
    hash_move = later_line ? line[0] : TransMove(pos.key);
  }

  // 14. Futility: far below beta, quiet moves after the first are not tried.
  int futile = 0;
  if (!is_pv && sp.futility && depth < DEPTH_UNIT * sp.futility_depth && beta <= WIN_BOUND &&
      alpha >= -WIN_BOUND && !in_check) {
    if (eval == NO_EVAL) eval = EvaluateFast(pos);
    int e = TransRefine(pos.key, eval);
    if (e + sp.futility_base + sp.futility_step * depth < beta) futile = 1;
  }

  // 15. The move loop.
  MovePicker picker;
  InitMovePicker(picker, pos, hash_move, ordering.killers[ply][0], ordering.killers[ply][1]);
  int best = -SCORE_INFINITE;
  int searched = 0, skipped = 0;
  int label = 0;
  Move move;
  const bool limited = StrengthLimited();
  while ((move = PickNextMove(picker, threat, &label)) != 0) {
    // 15.0 A searchmoves list of the go command restricts the root, and so
    // do the lines found before this one.
    if (root && (!IsAllowedRootMove(move) || IsExcludedRootMove(ThisSearcher, move))) continue;
    // 15.1 Legality. The move is made only once it is known to be searched
    // (or the strength limit has to look at the position after it).
    if (!MoveIsLegal(pos, move, in_check)) continue;
    UndoInfo undo;
    bool made = false;

    // While this move is searched, the table entry of the next one can load
    // (memory is slow next to a shallow search). Not where quiet moves are
    // pruned anyway.
    if (!futile) {
      const Move upcoming = UpcomingMove(picker);
      if (upcoming != 0) TransPrefetch(KeyAfterMove(pos, upcoming));
    }

    // 15.2 Strength limitation drops some moves; a node that has dropped
    // two or more while searching at most one searches the next anyway.
    if (limited) {
      MakeMove(pos, move, undo);
      TransPrefetch(pos.key);
      made = true;
      if (SkipForStrength(pos, ply, depth, label, move, last_move, in_check) &&
          !(searched <= 1 && skipped >= 2)) {
        UnmakeMove(pos, move, undo);
        skipped++;
        continue;
      }
    }

    // 15.3 The move counts as searched and as tried once more.
    const int from = MoveFrom(move), to = MoveTo(move);
    ordering.from_to[from][to] -= FROM_TO_TRIED;
    searched++;
    if (root && IsMainSearcher()) {
      ThisSearcher.current_move = move;
      ThisSearcher.current_move_number = searched;
    }
    // Once a move is searched, a futile node skips every quiet move, in
    // whatever order they come.
    if (futile && !limited) picker.order_quiets = false;

    // 15.4 Futility pruning never removes the first move.
    if (futile && label <= SOURCE_THREATENED && searched > 1) {
      if (made) UnmakeMove(pos, move, undo);
      continue;
    }

    // 15.5 Late-move pruning and reductions, for moves that have often been
    // tried without success. A pruned move that gives no check is not even
    // made.
    const bool late_prune = !is_pv && depth <= sp.late_move_depth;
    if (late_prune && !in_check && searched > LMP_MIN_SEARCHED &&
        (searched > LMP_MAX_SEARCHED || ordering.from_to[from][to] <= FROM_TO_FAILING) &&
        !(made ? SideInCheck(pos) : GivesCheck(pos, move))) {
      if (made) UnmakeMove(pos, move, undo);
      continue;
    }
    if (!made) {
      MakeMove(pos, move, undo);
      TransPrefetch(pos.key);
    }
    const int gives_check = SideInCheck(pos);
    int reduction = 0;
    if (!is_pv && !late_prune && sp.late_moves && searched > sp.lmr_base && !in_check &&
        ordering.from_to[from][to] <= FROM_TO_FAILING && !gives_check) {
      if (label <= SOURCE_THREATENED) {
        reduction = LMR_QUIET_REDUCTION;
        for (int k = 1; k <= LMR_QUIET_STEPS; k++)
          reduction += searched > sp.lmr_base + k * sp.lmr_step;
        ordering.from_to[from][to] = FROM_TO_REDUCED;
      } else if (label == SOURCE_BAD_CAPTURE) {
        reduction = LMR_BAD_CAPTURE_REDUCTION;
      }
    }
    if (later_line && searched > LATER_LINE_FULL_MOVES && label <= SOURCE_THREATENED && !in_check &&
        !gives_check)
      reduction = LMR_QUIET_REDUCTION;

    // 15.6 The first move with the full window, later ones with a null
    // window, re-searched when they beat alpha after all.
    int new_depth = depth - DEPTH_UNIT - reduction;
    int score;
    if (best == -SCORE_INFINITE) {
      score = -Child(pos, ply + 1, -beta, -alpha, new_depth, is_pv, move, line, gives_check);
      if (reduction > 0 && score > alpha) {
        new_depth = depth - DEPTH_UNIT;
        score = -Child(pos, ply + 1, -beta, -alpha, new_depth, is_pv, move, line, gives_check);
      }
    } else {
      score = -Child(pos, ply + 1, -alpha - 1, -alpha, new_depth, NOT_PV, move, line, gives_check);
      if (reduction > 0 && score > alpha) {
        new_depth = depth - DEPTH_UNIT;
        score =
            -Child(pos, ply + 1, -alpha - 1, -alpha, new_depth, NOT_PV, move, line, gives_check);
      }
      if (!SearchAborted() && score > alpha && score < beta)
        score = -Child(pos, ply + 1, -beta, -alpha, new_depth, ON_PV, move, line, gives_check);
    }

    // 15.7 Take the move back; an aborted search unwinds from here.
    UnmakeMove(pos, move, undo);
    if (root && IsMainSearcher()) TimeControl.first_root_move = 0;
    if (SearchAborted()) return 0;

    // 15.8 Cut-off.
    if (score >= beta) {
      GoodMoveUpdate(pos, move, ply, depth);
      if (!later_line) TransStore(pos.key, move, score, BOUND_LOWER, depth, ply);
      return score;
    }

    // 15.9 A new best move; above alpha it becomes the line.
    if (score > best) {
      if (score > alpha) {
        if (is_pv) {
          SetLine(pv, move, line);
          if (root && IsMainSearcher() && ThisSearcher.pv_index == 0)
            PrintSearchInfo(pos, ThisSearcher.root_depth, score, pv,
                            ThisSearcher.multipv > 0 ? 1 : 0);
        }
        alpha = score;
      }
      best = score;
    }
  }

  // 16. Mate or stalemate; otherwise store the result. At the root the line
  // may still be the previous iteration's, and is then stored as this one's.
  if (searched == 0) return in_check ? ply - SCORE_MATE : 0;
  if (pv[0] != 0) {
    GoodMoveUpdate(pos, pv[0], ply, depth);
    if (!later_line) TransStore(pos.key, pv[0], best, BOUND_EXACT, depth, ply);
  } else if (!later_line) {
    TransStore(pos.key, NO_MOVE, best, BOUND_UPPER, depth, ply);
  }
  return best;
}

}  // namespace

void SetDefaultSearchParams() {
  SearchParameters& sp = SearchParams;
  sp.aspiration_window = 30;
  sp.null_move = 1;
  sp.null_depth = DEPTH_UNIT;
  sp.late_moves = 1;
  sp.late_move_depth = 2 * DEPTH_UNIT;
  sp.lmr_base = 6;
  sp.lmr_step = 4;
  sp.futility = 1;
  sp.futility_base = 100;
  sp.futility_step = 20;
  sp.futility_depth = 4;
  sp.bad_capture_margin = -BAD_CAPTURE_THRESHOLD;
}

int SearchPv(Position& pos, int ply, int alpha, int beta, int depth, Move last_move, Move* pv) {
  return Node(pos, ply, alpha, beta, depth, ON_PV, NOT_AFTER_NULL, last_move, pv, SideInCheck(pos));
}

int Search(Position& pos, int ply, int alpha, int beta, int depth, int is_pv, int after_null,
           Move last_move, Move* pv) {
  return Node(pos, ply, alpha, beta, depth, is_pv, after_null, last_move, pv, SideInCheck(pos));
}

int FiftyMoveScore(Position& pos, int ply, int in_check) {
  if (!in_check) return 0;
  Move moves[MAX_MOVES];
  return GenerateLegalMoves(pos, moves) == 0 ? ply - SCORE_MATE : 0;
}

bool IsMaterialDraw(const Position& pos) {
  const Bitboard pawns = pos.type_bb[PAWN];
  const int white = pos.material[WHITE], black = pos.material[BLACK];
  const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
  if (pawns == 0) {
    if (white + black < 400) return true;
    return white <= 399 && black <= 399 && !OnEdge(wk) && !OnEdge(bk);
  }
  // King and pawn against king: the defending king blocks the pawn while the
  // attacking king stands behind it.
  if (PopCount(Occupancy(pos)) != 3 || PopCount(pawns) != 1) return false;
  const int p = LowestSquare(pawns);
  if (PieceColour(pos.board[p]) == WHITE) {
    const int front = p + 8, behind = p - 8;
    if (wk != behind) return false;
    if (pos.side_to_move == WHITE) return bk == front;
    return (KingAttackTable[bk] & SquareBit(front)) != 0;
  }
  const int front = p - 8, behind = p + 8;
  if (bk != behind) return false;
  if (pos.side_to_move == BLACK) return wk == front;
  return (KingAttackTable[wk] & SquareBit(front)) != 0;
}
