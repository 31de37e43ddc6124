#include "search/movepicker.h"

#include "board/exchange.h"
#include "search/searcher.h"

namespace {

// Room for the list position in a sort key, and the values that fit beside it.
enum { KEY_INDEX_BITS = 9, KEY_VALUE_LIMIT = 1 << (31 - KEY_INDEX_BITS) };

}  // namespace

static_assert(MAX_MOVES <= (1 << KEY_INDEX_BITS), "a list position must fit a key");

void SortLongListByValue(Move* moves, int* values, int count) {
  // The moves with nonzero values, each with a key of its value and its
  // place among them (the earlier place the higher key), so that keys are
  // distinct and order as the moves are to come; the moves with zero values,
  // the lowest (none is negative), keep their order behind every other. Both
  // lists are built without branches.
  int keys[MAX_MOVES + 4];
  Move nonzero_moves[MAX_MOVES];
  Move zero_moves[MAX_MOVES];
  int nonzero = 0, zero_count = 0, all = 0;
  for (int i = 0; i < count; i++) {
    const int v = values[i];
    const Move m = moves[i];
    all |= v;
    keys[nonzero] = (int)(((unsigned)v << KEY_INDEX_BITS) | ((1 << KEY_INDEX_BITS) - 1 - nonzero));
    nonzero_moves[nonzero] = m;
    zero_moves[zero_count] = m;
    nonzero += v != 0;
    zero_count += v == 0;
  }
  // A negative value, or one too large for a key, takes the insertion sort.
  if ((unsigned)all >= KEY_VALUE_LIMIT) {
    InsertionSortByValue(moves, values, count);
    return;
  }

  // A key's place is the number of greater keys, found for four keys at a
  // time (the padding, -1, is below every key and goes nowhere).
  for (int k = 0; k < 4; k++) keys[nonzero + k] = -1;
  for (int i = 0; i < nonzero; i += 4) {
    int place[4] = {0, 0, 0, 0};
    for (int j = 0; j < nonzero; j++) {
      const int key = keys[j];
      for (int k = 0; k < 4; k++) place[k] += key > keys[i + k];
    }
    for (int k = 0; k < 4 && i + k < nonzero; k++) {
      moves[place[k]] = nonzero_moves[i + k];
      values[place[k]] = keys[i + k] >> KEY_INDEX_BITS;
    }
  }
  for (int i = 0; i < zero_count; i++) {
    moves[nonzero + i] = zero_moves[i];
    values[nonzero + i] = 0;
  }
}

namespace {

void ScoreCaptures(MovePicker& p) {
  for (int i = 0; i < p.end; i++) p.values[i] = CaptureOrderValue(*p.position, p.moves[i]);
}

// A capture that may lose material and does by the exchange test waits for
// the end.
bool IsLosingCapture(const Position& pos, Move m) {
  return MayLoseMaterial(pos, m) &&
         StaticExchange(pos, MoveFrom(m), MoveTo(m)) < BAD_CAPTURE_THRESHOLD;
}

void HalveHistory() {
  for (int piece = 0; piece < 12; piece++)
    for (int s = 0; s < 64; s++) ThisSearcher.ordering.history[piece][s] /= 2;
}

// The history value of a quiet move. Reading one above 32768 halves the
// whole table, so that later moves of the list read halved values.
inline int QuietHistory(const Position& pos, Move m) {
  const int v = ThisSearcher.ordering.history[pos.board[MoveFrom(m)]][MoveTo(m)];
  if (v > 32768) HalveHistory();
  return v;
}

// History values; a quiet move of the threatened piece to a square where it
// does not lose more than a pawn's worth is tried early.
void ScoreQuiets(MovePicker& p, int threatened) {
  const Position& pos = *p.position;
  for (int i = 0; i < p.end; i++) {
    Move m = p.moves[i];
    int from = MoveFrom(m), to = MoveTo(m);
    int v = QuietHistory(pos, m);
    if (from == threatened && StaticExchange(pos, from, to) >= -100) v = v * 2 + 10000;
    p.values[i] = v;
  }
}

inline bool KillerFits(const MovePicker& p, Move killer) {
  return killer != 0 && killer != p.hash_move && p.position->board[MoveTo(killer)] == NO_PIECE &&
         IsPseudoLegal(*p.position, killer);
}

}  // namespace

void InitMovePicker(MovePicker& picker, const Position& pos, Move hash_move, Move killer1,
                    Move killer2) {
  picker.position = &pos;
  picker.stage = STAGE_HASH;
  picker.hash_move = hash_move;
  picker.killer1 = killer1;
  picker.killer2 = killer2;
  picker.next = 0;
  picker.end = 0;
  picker.bad_end = 0;
  picker.order_quiets = true;
}

Move PickNextStagedMove(MovePicker& p, int threatened, int* label) {
  const Position& pos = *p.position;
  switch (p.stage) {
    case STAGE_HASH:
      p.stage = STAGE_GENERATE_CAPTURES;
      if (p.hash_move != 0 && IsPseudoLegal(pos, p.hash_move)) {
        *label = SOURCE_HASH;
        return p.hash_move;
      }
      [[fallthrough]];
    case STAGE_GENERATE_CAPTURES:
      p.end = (int)(GenerateCaptureMoves(pos, p.moves) - p.moves);
      ScoreCaptures(p);
      p.next = 0;
      p.bad_end = 0;
      SortByValue(p.moves, p.values, p.end);
      p.stage = STAGE_CAPTURES;
      [[fallthrough]];
    case STAGE_CAPTURES:
      while (p.next < p.end) {
        Move m = p.moves[p.next++];
        if (m == p.hash_move) continue;
        if (IsLosingCapture(pos, m)) {
          p.bad_captures[p.bad_end++] = m;
          continue;
        }
        *label = SOURCE_GOOD_CAPTURE;
        return m;
      }
      p.stage = STAGE_KILLER1;
      [[fallthrough]];
    case STAGE_KILLER1:
      p.stage = STAGE_KILLER2;
      if (KillerFits(p, p.killer1)) {
        *label = SOURCE_KILLER;
        return p.killer1;
      }
      [[fallthrough]];
    case STAGE_KILLER2:
      p.stage = STAGE_GENERATE_QUIETS;
      if (KillerFits(p, p.killer2)) {
        *label = SOURCE_KILLER;
        return p.killer2;
      }
      [[fallthrough]];
    case STAGE_GENERATE_QUIETS:
      p.end = (int)(GenerateQuietMoves(pos, p.moves) - p.moves);
      p.next = 0;
      if (p.order_quiets) {
        ScoreQuiets(p, threatened);
        SortByValue(p.moves, p.values, p.end);
      } else {
        // Unordered, the history is still read as the scoring reads it.
        for (int i = 0; i < p.end; i++) QuietHistory(pos, p.moves[i]);
      }
      p.stage = STAGE_QUIETS;
      [[fallthrough]];
    case STAGE_QUIETS: {
      const Move m = NextQuietMove(p, threatened, label);
      if (m != 0) return m;
      p.next = 0;
      p.stage = STAGE_BAD_CAPTURES;
    }
      [[fallthrough]];
    case STAGE_BAD_CAPTURES:
      if (p.next < p.bad_end) {
        *label = SOURCE_BAD_CAPTURE;
        return p.bad_captures[p.next++];
      }
      p.stage = STAGE_DONE;
      return 0;
    default:
      return 0;
  }
}

int PickLegalMoves(const Position& pos, Move* list, int max, bool (*allowed)(Move)) {
  MovePicker picker;
  InitMovePicker(picker, pos, 0, 0, 0);
  const int in_check = SideInCheck(pos);
  int count = 0, label = 0;
  Move move;
  while (count < max && (move = PickNextMove(picker, NO_SQUARE, &label)) != 0)
    if ((allowed == nullptr || allowed(move)) && MoveIsLegal(pos, move, in_check))
      list[count++] = move;
  return count;
}

Move UpcomingMove(const MovePicker& p) {
  if (p.stage == STAGE_CAPTURES || p.stage == STAGE_QUIETS)
    return p.next < p.end ? p.moves[p.next] : 0;
  if (p.stage == STAGE_BAD_CAPTURES) return p.next < p.bad_end ? p.bad_captures[p.next] : 0;
  return 0;
}
