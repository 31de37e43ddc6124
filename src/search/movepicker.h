// The staged move picker: hash move, good captures and promotions, two
// killers, quiet moves by history, then the captures the exchange test found
// losing. Quiet moves are generated only when no earlier move cut the node off.
#pragma once

#include "board/position.h"
#include "eval/weights.h"

// What the picker says about each move it hands out; the search bases its
// reduction and pruning decisions on it.
enum {
  SOURCE_QUIET = 0,
  SOURCE_THREATENED = 1,  // quiet move of the piece on the threatened square
  SOURCE_HASH = 2,
  SOURCE_KILLER = 3,
  SOURCE_GOOD_CAPTURE = 4,  // also every promotion
  SOURCE_BAD_CAPTURE = 5,
};

// Captures of a cheaper piece whose exchange result falls below this are
// deferred to the end.
enum { BAD_CAPTURE_THRESHOLD = -30 };

// The ordering value of a capture or promotion, for the picker and the
// quiescence search alike: most valuable victim first, least valuable
// attacker next (pawn takes queen 29, king takes pawn 0); non-capturing
// promotions after every capture, the queen first among them (-1 to -4);
// en passant as a pawn taking a pawn (5).
inline int CaptureOrderValue(const Position& pos, Move m) {
  const int target = pos.board[MoveTo(m)];
  if (target != NO_PIECE) return 6 * PieceType(target) - PieceType(pos.board[MoveFrom(m)]) + 5;
  if (IsPromotion(m)) return MoveKind(m) - 8;
  return 5;
}

// Whether a capture can lose material by the piece values, so that only the
// exchange test can tell: pawn moves, king captures, a knight or bishop
// taking anything but a pawn, captures of a piece worth at least the
// capturer and en passant cannot.
inline bool MayLoseMaterial(const Position& pos, Move m) {
  const int mover = PieceType(pos.board[MoveFrom(m)]);
  const int victim = PieceType(pos.board[MoveTo(m)]);
  if (mover == PAWN) return false;
  if ((mover == KNIGHT || mover == BISHOP) && victim != PAWN) return false;
  if (PieceValue[victim] >= PieceValue[mover]) return false;
  return MoveKind(m) != MOVE_EN_PASSANT;
}

// The stable insertion sort: each move goes back past the lower values.
inline void InsertionSortByValue(Move* moves, int* values, int count) {
  for (int i = 1; i < count; i++) {
    const int v = values[i];
    const Move m = moves[i];
    int j = i;
    for (; j > 0 && values[j - 1] < v; j--) {
      values[j] = values[j - 1];
      moves[j] = moves[j - 1];
    }
    values[j] = v;
    moves[j] = m;
  }
}

// The shortest list SortByValue sorts by counting; shorter lists (capture
// lists, as a rule) take the insertion sort inline.
enum { COUNTING_SORT_MIN_MOVES = 8 };

// SortByValue for the longer lists: moves of nonzero value are placed by
// counting the greater keys, the zero-valued ones follow in their order (any
// negative value falls back to the insertion sort).
void SortLongListByValue(Move* moves, int* values, int count);

// Orders the moves by falling value, equal values in their given order (a
// stable sort). This is the order in which repeatedly taking the first
// highest remaining value hands them out (one backward pass of neighbour
// swaps that never swaps equal values, per pick), done once for the list.
inline void SortByValue(Move* moves, int* values, int count) {
  if (count < COUNTING_SORT_MIN_MOVES)
    InsertionSortByValue(moves, values, count);
  else
    SortLongListByValue(moves, values, count);
}

// The picker's stages, in the order they come.
enum {
  STAGE_HASH = 0,
  STAGE_GENERATE_CAPTURES = 1,
  STAGE_CAPTURES = 2,
  STAGE_KILLER1 = 3,
  STAGE_KILLER2 = 4,
  STAGE_GENERATE_QUIETS = 5,
  STAGE_QUIETS = 6,
  STAGE_BAD_CAPTURES = 7,
  STAGE_DONE = 8,
};

struct MovePicker {
  const Position* position;
  int stage;
  Move hash_move;
  Move killer1;
  Move killer2;
  int next;  // cursor into moves (stages 2 and 6) or bad_captures (stage 7)
  int end;   // end of the generated moves
  Move moves[MAX_MOVES];
  int values[MAX_MOVES];
  int bad_end;
  Move bad_captures[MAX_MOVES];
  // Cleared by a caller that will skip every quiet move anyway: the quiet
  // moves then come in generation order, unscored and unsorted.
  bool order_quiets;
};

// Starts a picker for the position; 0 stands for no hash move or killer.
void InitMovePicker(MovePicker& picker, const Position& pos, Move hash_move, Move killer1,
                    Move killer2);

// The next quiet move of the generated list that is not the hash move or a
// killer (those came earlier), with its label; 0 at the end of the list.
inline Move NextQuietMove(MovePicker& p, int threatened, int* label) {
  while (p.next < p.end) {
    const Move m = p.moves[p.next++];
    if (m == p.hash_move || m == p.killer1 || m == p.killer2) continue;
    *label = MoveFrom(m) == threatened ? SOURCE_THREATENED : SOURCE_QUIET;
    return m;
  }
  return 0;
}

// PickNextMove for any stage: generation, scoring, the stage changes.
Move PickNextStagedMove(MovePicker& picker, int threatened, int* label);

// Returns the next move and writes its SOURCE_ label, or returns 0 when no
// moves are left. threatened is the square of an own piece under threat (64
// for none). The position must be the same at every call. The quiet moves,
// most of the moves handed out, come without a call; everything else, the
// end of the quiet moves included, takes one to PickNextStagedMove.
inline Move PickNextMove(MovePicker& p, int threatened, int* label) {
  if (p.stage == STAGE_QUIETS) {
    const Move m = NextQuietMove(p, threatened, label);
    if (m != 0) return m;
  }
  return PickNextStagedMove(p, threatened, label);
}

// Legal moves of the position in the picker's order (no hash move, no
// killers, no threatened square), up to max of them, leaving out those that
// allowed (when given) refuses; returns the count.
int PickLegalMoves(const Position& pos, Move* list, int max, bool (*allowed)(Move) = nullptr);

// The move the picker will look at next once its order is fixed (captures,
// quiet moves and deferred captures after their generation), else 0. Only a
// hint for loading a table entry early: the move may still be passed over.
Move UpcomingMove(const MovePicker& picker);
