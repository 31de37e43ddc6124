// Making and unmaking moves and null moves, the key a move will give, the
// repetition test and game moves with their key history.
#include <cassert>
#include <cstring>

#include "board/board_internal.h"

namespace {

// Pushes the current key on the history. When the stack is full the oldest
// entry is dropped, so the newest keys (the only ones a repetition can use)
// are always kept and nothing is written past the array.
inline void PushHistory(Position& pos) {
  if (pos.history_len >= HISTORY_SIZE) {
    std::memmove(pos.history_keys, pos.history_keys + 1,
                 (HISTORY_SIZE - 1) * sizeof(pos.history_keys[0]));
    pos.history_len = HISTORY_SIZE - 1;
  }
  pos.history_keys[pos.history_len++] = pos.key;
}

// What a move changes besides the key history and the reversible-ply
// counter, written once for MakeMove and KeyAfterMove: the castling rights,
// the en-passant square, and the pieces taken off, moved and promoted, in
// that order. Changes is BoardChanges (the position itself) or KeyChanges
// (only the key). The squares and pieces are read from the position before
// the first change is handed on; the en-passant test reads only the enemy
// pawns, which a double push leaves where they are.
template <class Changes>
inline void DescribeMove(const Position& pos, Move move, Changes& changes) {
  const int side = pos.side_to_move, opp = side ^ 1;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int mover = pos.board[from], captured = pos.board[to];
  const int flags = pos.castle_flags, old_ep = pos.ep_square;
  const uint8_t* rights_mask = pos.castling.rights_mask;

  changes.CastleFlags(flags, flags & rights_mask[from] & rights_mask[to]);
  if (old_ep != NO_SQUARE) changes.ClearEnPassant(old_ep);
  if (kind == MOVE_CASTLE) {
    changes.Castle(pos.castling.rules[CastlingIndex(to)]);
    return;
  }
  if (captured != NO_PIECE) changes.Remove(captured, to);
  changes.Relocate(mover, from, to);
  switch (kind) {
    case MOVE_EN_PASSANT:
      changes.Remove(MakePiece(opp, PAWN), to ^ 8);
      break;
    case MOVE_DOUBLE_PUSH:
      // Only beside an enemy pawn that could take; pins are not considered.
      if (PawnAttackTable[side][to ^ 8] & Pieces(pos, opp, PAWN)) changes.SetEnPassant(to ^ 8);
      break;
    case MOVE_NORMAL:
      break;
    default:  // promotions
      changes.Remove(mover, to);
      changes.Add(MakePiece(side, kind - 3), to);
      break;
  }
}

// Both pieces off, then both on: in Chess960 the king and the rook may start
// on each other's destination or stay where they are. Out of line: castling
// is rare, and the common moves' code stays as small as it was.
__attribute__((noinline)) void CastlePieces(Position& pos, const CastlingRule& castling) {
  const int king = MakePiece(castling.colour, KING), rook = MakePiece(castling.colour, ROOK);
  RemovePiece(pos, king, castling.king_from);
  RemovePiece(pos, rook, castling.rook_from);
  AddPiece(pos, king, castling.king_to);
  AddPiece(pos, rook, castling.rook_to);
}

struct BoardChanges {
  Position& pos;
  void Castle(const CastlingRule& castling) { CastlePieces(pos, castling); }
  void CastleFlags(int old_flags, int new_flags) {
    pos.key ^= pos.castling.keys[old_flags] ^ pos.castling.keys[new_flags];
    pos.castle_flags = new_flags;
  }
  void ClearEnPassant(int square) {
    pos.key ^= EpKey[square & 7];
    pos.ep_square = NO_SQUARE;
  }
  void SetEnPassant(int square) {
    pos.key ^= EpKey[square & 7];
    pos.ep_square = square;
  }
  void Remove(int piece, int s) { RemovePiece(pos, piece, s); }
  void Relocate(int piece, int from, int to) { MovePiece(pos, piece, from, to); }
  void Add(int piece, int s) { AddPiece(pos, piece, s); }
};

struct KeyChanges {
  uint64_t key;
  const uint64_t* castle_keys;
  void CastleFlags(int old_flags, int new_flags) {
    key ^= castle_keys[old_flags] ^ castle_keys[new_flags];
  }
  void ClearEnPassant(int square) { key ^= EpKey[square & 7]; }
  void SetEnPassant(int square) { key ^= EpKey[square & 7]; }
  void Castle(const CastlingRule& castling) {
    const int king = MakePiece(castling.colour, KING), rook = MakePiece(castling.colour, ROOK);
    key ^= PieceKey[king][castling.king_from] ^ PieceKey[king][castling.king_to] ^
           PieceKey[rook][castling.rook_from] ^ PieceKey[rook][castling.rook_to];
  }
  void Remove(int piece, int s) { key ^= PieceKey[piece][s]; }
  void Relocate(int piece, int from, int to) { key ^= PieceKey[piece][from] ^ PieceKey[piece][to]; }
  void Add(int piece, int s) { key ^= PieceKey[piece][s]; }
};

}  // namespace

uint64_t KeyAfterMove(const Position& pos, Move move) {
  KeyChanges changes = {pos.key, pos.castling.keys};
  DescribeMove(pos, move, changes);
  return ~changes.key;
}

void MakeMove(Position& pos, Move move, UndoInfo& undo) {
  // (A castling king's destination may hold its own rook in Chess960.)
  const int mover = pos.board[MoveFrom(move)];
  const int captured = MoveKind(move) == MOVE_CASTLE ? NO_PIECE : pos.board[MoveTo(move)];

  // 1. Save what cannot be recomputed cheaply.
  undo.captured_type = PieceType(captured);  // NO_TYPE for an empty square
  undo.castle_flags = pos.castle_flags;
  undo.ep_square = pos.ep_square;
  undo.reversible_plies = pos.reversible_plies;
  undo.key = pos.key;
  undo.pawns_key = pos.pawns_key;

  // 2. Key history and the reversible-ply counter.
  PushHistory(pos);
  const bool irreversible = PieceType(mover) == PAWN || captured != NO_PIECE;
  pos.reversible_plies = irreversible ? 0 : pos.reversible_plies + 1;

  // 3. - 7. Rights, en passant and the pieces.
  BoardChanges changes = {pos};
  DescribeMove(pos, move, changes);

  // 8. The other side moves.
  pos.side_to_move ^= 1;
  pos.key = ~pos.key;
  assert(IncrementalFieldsMatch(pos));
}

void UnmakeMove(Position& pos, Move move, const UndoInfo& undo) {
  const int side = pos.side_to_move ^ 1, opp = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);

  // 1. Saved fields, the keys among them.
  pos.castle_flags = undo.castle_flags;
  pos.ep_square = undo.ep_square;
  pos.reversible_plies = undo.reversible_plies;
  pos.key = undo.key;
  pos.pawns_key = undo.pawns_key;
  pos.history_len -= 1;

  // 2. The pieces go back in the reverse order of MakeMove.
  switch (kind) {
    case MOVE_NORMAL:
    case MOVE_DOUBLE_PUSH:
      break;
    case MOVE_CASTLE: {
      const CastlingRule& castling = pos.castling.rules[CastlingIndex(to)];
      const int king = MakePiece(side, KING), rook = MakePiece(side, ROOK);
      RemovePiece(pos, king, to, KEEP_KEYS);
      RemovePiece(pos, rook, castling.rook_to, KEEP_KEYS);
      AddPiece(pos, king, from, KEEP_KEYS);
      AddPiece(pos, rook, castling.rook_from, KEEP_KEYS);
      pos.side_to_move = side;
      assert(IncrementalFieldsMatch(pos));
      return;
    }
    case MOVE_EN_PASSANT:
      AddPiece(pos, MakePiece(opp, PAWN), to ^ 8, KEEP_KEYS);
      break;
    default:  // promotions: the piece turns back into a pawn
      RemovePiece(pos, pos.board[to], to, KEEP_KEYS);
      AddPiece(pos, MakePiece(side, PAWN), to, KEEP_KEYS);
      break;
  }
  MovePiece(pos, pos.board[to], to, from, KEEP_KEYS);
  if (undo.captured_type != NO_TYPE)
    AddPiece(pos, MakePiece(opp, undo.captured_type), to, KEEP_KEYS);

  // 3. Side to move back.
  pos.side_to_move = side;
  assert(IncrementalFieldsMatch(pos));
}

void MakeNullMove(Position& pos, UndoInfo& undo) {
  undo.ep_square = pos.ep_square;
  undo.key = pos.key;
  undo.pawns_key = pos.pawns_key;
  PushHistory(pos);
  pos.reversible_plies += 1;
  if (pos.ep_square != NO_SQUARE) {
    pos.key ^= EpKey[pos.ep_square & 7];
    pos.ep_square = NO_SQUARE;
  }
  pos.key = ~pos.key;
  pos.side_to_move ^= 1;
}

void UnmakeNullMove(Position& pos, const UndoInfo& undo) {
  pos.ep_square = undo.ep_square;
  pos.key = undo.key;
  pos.pawns_key = undo.pawns_key;
  pos.history_len -= 1;
  pos.reversible_plies -= 1;
  pos.side_to_move ^= 1;
}

bool IsRepetition(const Position& pos) {
  if (pos.reversible_plies < 4) return false;
  // Never look further back than the history holds.
  int reach = pos.reversible_plies < pos.history_len ? pos.reversible_plies : pos.history_len;
  for (int i = 4; i <= reach; i += 2)
    if (pos.history_keys[pos.history_len - i] == pos.key) return true;
  return false;
}

bool PlayGameMove(Position& pos, const char* text) {
  Move move = TextToMove(pos, text);
  if (move == 0) return false;
  Move legal[MAX_MOVES];
  int count = GenerateLegalMoves(pos, legal);
  bool found = false;
  for (int i = 0; i < count; i++) found |= legal[i] == move;
  if (!found) return false;
  UndoInfo undo;
  MakeMove(pos, move, undo);
  if (pos.reversible_plies == 0) pos.history_len = 0;
  // Keep a long reversible stretch from filling the history: only the last
  // 128 keys can matter once the counter is past the fifty-move limit.
  if (pos.history_len > 192) {
    int keep = 128;
    std::memmove(pos.history_keys, pos.history_keys + (pos.history_len - keep),
                 keep * sizeof(pos.history_keys[0]));
    pos.history_len = keep;
  }
  return true;
}
