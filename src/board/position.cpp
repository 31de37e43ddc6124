#include "board/position.h"

#include <cstring>

#include "eval/pst.h"
#include "eval/weights.h"

const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

uint64_t ComputeKey(const Position& pos) {
  uint64_t k = 0;
  for (int s = 0; s < 64; s++)
    if (pos.board[s] != NO_PIECE) k ^= PieceKey[pos.board[s]][s];
  k ^= CastleKey[pos.castle_flags];
  if (pos.ep_square != NO_SQUARE) k ^= EpKey[pos.ep_square & 7];
  if (pos.side_to_move == BLACK) k = ~k;
  return k;
}

uint64_t ComputePawnsKey(const Position& pos) {
  uint64_t k = 0;
  Bitboard pawns = pos.type_bb[PAWN];
  while (pawns) {
    int s = PopLowest(pawns);
    k ^= PieceKey[pos.board[s]][s];
  }
  return k;
}

namespace {

void AddPieceForSetup(Position& pos, int code, int s) {
  int colour = code & 1, type = code >> 1;
  pos.board[s] = code;
  pos.colour_bb[colour] |= SquareBit(s);
  pos.type_bb[type] |= SquareBit(s);
  pos.piece_count[colour][type] += 1;
  pos.material[colour] += PieceValue[type];
  pos.game_phase += PhaseWeight[type];
  pos.pst_mg[colour] += PstMg[colour][type][s];
  pos.pst_eg[colour] += PstEg[colour][type][s];
  if (type == KING) pos.king_square[colour] = s;
}

// The material of one side must be reachable in a game: one king, at most
// eight pawns, and no more promoted pieces than missing pawns.
bool MaterialIsReachable(const Position& pos, int c) {
  const int32_t* n = pos.piece_count[c];
  if (n[KING] != 1 || n[PAWN] > 8) return false;
  int extra = 0;
  if (n[QUEEN] > 1) extra += n[QUEEN] - 1;
  if (n[ROOK] > 2) extra += n[ROOK] - 2;
  if (n[BISHOP] > 2) extra += n[BISHOP] - 2;
  if (n[KNIGHT] > 2) extra += n[KNIGHT] - 2;
  return extra <= 8 - n[PAWN];
}

}  // namespace

namespace {

// The largest half-move clock read from a FEN.
const int FEN_PLIES_LIMIT = 1000;

}  // namespace

bool SetupFromFen(Position& out, const char* text) {
  if (text == nullptr) return false;
  Position pos;
  std::memset(&pos, 0, sizeof(pos));
  for (int s = 0; s < 64; s++) pos.board[s] = NO_PIECE;

  const char* p = text;
  // Placement: rank 8 down to rank 1, files a to h. Each rank must describe
  // exactly eight squares and be followed by '/' (or a blank after rank 1).
  for (int rank = 7; rank >= 0; rank--) {
    int file = 0;
    while (file < 8) {
      char ch = *p;
      if (ch >= '1' && ch <= '8') {
        file += ch - '0';
        if (file > 8) return false;
        p++;
        continue;
      }
      const char* letter = ch ? std::strchr(PIECE_LETTERS, ch) : nullptr;
      if (letter == nullptr) return false;
      AddPieceForSetup(pos, (int)(letter - PIECE_LETTERS), rank * 8 + file);
      file++;
      p++;
    }
    char sep = *p;
    if (rank > 0 ? sep != '/' : sep != ' ') return false;
    p++;
  }

  // Side to move: 'w' is White, any other letter Black.
  if (*p == 0 || *p == ' ') return false;
  pos.side_to_move = *p == 'w' ? WHITE : BLACK;
  p++;
  if (*p != ' ') return false;
  p++;

  // Castling rights in the fixed order K, Q, k, q, or '-'.
  if (*p == '-') {
    p++;
  } else {
    if (*p == 'K') pos.castle_flags |= CASTLE_WHITE_SHORT, p++;
    if (*p == 'Q') pos.castle_flags |= CASTLE_WHITE_LONG, p++;
    if (*p == 'k') pos.castle_flags |= CASTLE_BLACK_SHORT, p++;
    if (*p == 'q') pos.castle_flags |= CASTLE_BLACK_LONG, p++;
    if (pos.castle_flags == 0) return false;
  }
  if (*p != ' ') return false;
  p++;

  // En passant.
  pos.ep_square = NO_SQUARE;
  if (*p == '-') {
    p++;
  } else {
    if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8') return false;
    int ep = (p[0] - 'a') + 8 * (p[1] - '1');
    p += 2;
    int us = pos.side_to_move, them = us ^ 1;
    // Only a square just skipped by an enemy double push can be an
    // en-passant target; anything else is dropped like a missing capturer.
    bool plausible = RankOf(ep) == (us == WHITE ? 5 : 2) && pos.board[ep] == NO_PIECE &&
                     pos.board[ep ^ 8] == MakePiece(them, PAWN);
    if (plausible && (PawnAttackTable[them][ep] & Pieces(pos, us, PAWN))) pos.ep_square = ep;
  }
  if (*p != 0 && *p != ' ') return false;

  // The half-move clock, when the text has one: the reversible plies so far,
  // so that the fifty-move rule holds for a position set up in mid-game. Any
  // count from 100 on means the same; the bound keeps later sums small. The
  // move number after it is not used.
  if (*p == ' ' && p[1] >= '0' && p[1] <= '9') {
    int plies = 0;
    for (p++; *p >= '0' && *p <= '9'; p++)
      plies = plies < FEN_PLIES_LIMIT ? plies * 10 + (*p - '0') : plies;
    pos.reversible_plies = plies < FEN_PLIES_LIMIT ? plies : FEN_PLIES_LIMIT;
  }

  if (!MaterialIsReachable(pos, WHITE) || !MaterialIsReachable(pos, BLACK)) return false;
  const Bitboard back_ranks = 0xFF000000000000FFULL;
  if (pos.type_bb[PAWN] & back_ranks) return false;

  // A castle flag without its king and rook at home is dropped: castling
  // would otherwise move a rook that is not there.
  static const int flag_king[4] = {4, 4, 60, 60};
  static const int flag_rook[4] = {7, 0, 63, 56};
  for (int i = 0; i < 4; i++) {
    int colour = i >> 1;
    if (pos.board[flag_king[i]] != MakePiece(colour, KING) ||
        pos.board[flag_rook[i]] != MakePiece(colour, ROOK))
      pos.castle_flags &= ~(1 << i);
  }

  pos.key = ComputeKey(pos);
  pos.pawns_key = ComputePawnsKey(pos);
  // The side that just moved must not be left in check.
  if (IsAttacked(pos, pos.king_square[pos.side_to_move ^ 1], pos.side_to_move)) return false;

  out = pos;
  return true;
}

Move TextToMove(const Position& pos, const char* text) {
  if (text == nullptr) return 0;
  for (int i = 0; i < 4; i++)
    if (text[i] == 0) return 0;
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8' || text[2] < 'a' ||
      text[2] > 'h' || text[3] < '1' || text[3] > '8')
    return 0;
  int from = (text[0] - 'a') + 8 * (text[1] - '1');
  int to = (text[2] - 'a') + 8 * (text[3] - '1');
  int piece = pos.board[from];
  int distance = to > from ? to - from : from - to;
  int kind = MOVE_NORMAL;
  if (piece != NO_PIECE && (piece >> 1) == KING) {
    kind = distance == 2 ? MOVE_CASTLE : MOVE_NORMAL;
  } else if (piece == NO_PIECE || (piece >> 1) != PAWN) {
    kind = MOVE_NORMAL;
  } else if (to == pos.ep_square) {
    kind = MOVE_EN_PASSANT;
  } else if (distance == 16) {
    kind = MOVE_DOUBLE_PUSH;
  } else if (text[4] != 0) {
    // Promotion letters indexed by letter - 'b' for b..r.
    static const int promotion_kind[17] = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 7, 6};
    int index = text[4] - 'b';
    kind = index >= 0 && index <= 16 ? promotion_kind[index] : 0;
  }
  return MakeMoveWord(from, to, kind);
}

void MoveToText(Move move, char* buffer) {
  int from = MoveFrom(move), to = MoveTo(move);
  buffer[0] = (char)('a' + (from & 7));
  buffer[1] = (char)('1' + (from >> 3));
  buffer[2] = (char)('a' + (to & 7));
  buffer[3] = (char)('1' + (to >> 3));
  buffer[4] = 0;
  if (IsPromotion(move)) {
    buffer[4] = "nbrq"[MoveKind(move) & 3];
    buffer[5] = 0;
  }
}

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

inline void TogglePiece(Position& pos, int colour, int type, int s) {
  pos.colour_bb[colour] ^= SquareBit(s);
  pos.type_bb[type] ^= SquareBit(s);
}

}  // namespace

uint64_t KeyAfterMove(const Position& pos, Move move) {
  const int side = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int mover = pos.board[from], captured = pos.board[to];
  uint64_t k = pos.key;
  k ^= CastleKey[pos.castle_flags] ^
       CastleKey[pos.castle_flags & CastleRightsMask[from] & CastleRightsMask[to]];
  if (pos.ep_square != NO_SQUARE) k ^= EpKey[pos.ep_square & 7];
  k ^= PieceKey[mover][from] ^ PieceKey[mover][to];
  if (captured != NO_PIECE) k ^= PieceKey[captured][to];
  switch (kind) {
    case MOVE_NORMAL:
      break;
    case MOVE_CASTLE: {
      const int rook_from = CastleRookFrom(from, to);
      const int rook_to = CastleRookTo(from, to);
      k ^= PieceKey[side + 2 * ROOK][rook_from] ^ PieceKey[side + 2 * ROOK][rook_to];
      break;
    }
    case MOVE_EN_PASSANT:
      k ^= PieceKey[(side ^ 1) + 2 * PAWN][to ^ 8];
      break;
    case MOVE_DOUBLE_PUSH:
      if (PawnAttackTable[side][to ^ 8] & pos.type_bb[PAWN] & pos.colour_bb[side ^ 1])
        k ^= EpKey[to & 7];
      break;
    default:  // promotions
      k ^= PieceKey[mover][to] ^ PieceKey[side + 2 * (kind - 3)][to];
      break;
  }
  return ~k;
}

void MakeMove(Position& pos, Move move, UndoInfo& undo) {
  const int side = pos.side_to_move, opp = side ^ 1;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int mover = pos.board[from], type = mover >> 1;
  const int captured = pos.board[to];

  // 1. Save what cannot be recomputed cheaply.
  undo.captured_type = captured >> 1;
  undo.castle_flags = pos.castle_flags;
  undo.ep_square = pos.ep_square;
  undo.reversible_plies = pos.reversible_plies;
  undo.key = pos.key;
  undo.pawns_key = pos.pawns_key;

  // 2. Key history and the reversible-ply counter.
  PushHistory(pos);
  pos.reversible_plies += 1;

  // 3. Castling rights.
  int new_flags = pos.castle_flags & CastleRightsMask[from] & CastleRightsMask[to];
  pos.key ^= CastleKey[pos.castle_flags] ^ CastleKey[new_flags];
  pos.castle_flags = new_flags;

  // 4. The old en-passant square goes.
  if (pos.ep_square != NO_SQUARE) {
    pos.key ^= EpKey[pos.ep_square & 7];
    pos.ep_square = NO_SQUARE;
  }

  // 5. Move the piece.
  pos.board[from] = NO_PIECE;
  pos.board[to] = mover;
  pos.colour_bb[side] ^= SquareBit(from) | SquareBit(to);
  pos.type_bb[type] ^= SquareBit(from) | SquareBit(to);
  uint64_t move_keys = PieceKey[mover][from] ^ PieceKey[mover][to];
  pos.key ^= move_keys;
  if (type == PAWN) {
    pos.reversible_plies = 0;
    pos.pawns_key ^= move_keys;
  }
  pos.pst_mg[side] += PstMg[side][type][to] - PstMg[side][type][from];
  pos.pst_eg[side] += PstEg[side][type][to] - PstEg[side][type][from];
  if (type == KING) pos.king_square[side] = to;

  // 6. Remove a captured piece.
  if (captured != NO_PIECE) {
    const int ctype = captured >> 1;
    pos.reversible_plies = 0;
    pos.key ^= PieceKey[captured][to];
    if (ctype == PAWN) pos.pawns_key ^= PieceKey[captured][to];
    pos.type_bb[ctype] ^= SquareBit(to);
    pos.colour_bb[opp] ^= SquareBit(to);
    pos.piece_count[opp][ctype] -= 1;
    pos.material[opp] -= PieceValue[ctype];
    pos.game_phase -= PhaseWeight[ctype];
    pos.pst_mg[opp] -= PstMg[opp][ctype][to];
    pos.pst_eg[opp] -= PstEg[opp][ctype][to];
  }

  // 7. What the move kind adds.
  switch (kind) {
    case MOVE_NORMAL:
      break;
    case MOVE_CASTLE: {
      int rook_from = CastleRookFrom(from, to);
      int rook_to = CastleRookTo(from, to);
      int rook = side + 2 * ROOK;
      pos.board[rook_from] = NO_PIECE;
      pos.board[rook_to] = rook;
      pos.colour_bb[side] ^= SquareBit(rook_from) | SquareBit(rook_to);
      pos.type_bb[ROOK] ^= SquareBit(rook_from) | SquareBit(rook_to);
      pos.key ^= PieceKey[rook][rook_from] ^ PieceKey[rook][rook_to];
      pos.pst_mg[side] += PstMg[side][ROOK][rook_to] - PstMg[side][ROOK][rook_from];
      pos.pst_eg[side] += PstEg[side][ROOK][rook_to] - PstEg[side][ROOK][rook_from];
      break;
    }
    case MOVE_EN_PASSANT: {
      int victim_square = to ^ 8;
      int victim = opp + 2 * PAWN;
      pos.board[victim_square] = NO_PIECE;
      TogglePiece(pos, opp, PAWN, victim_square);
      pos.key ^= PieceKey[victim][victim_square];
      pos.pawns_key ^= PieceKey[victim][victim_square];
      pos.piece_count[opp][PAWN] -= 1;
      pos.game_phase -= PhaseWeight[PAWN];
      pos.pst_mg[opp] -= PstMg[opp][PAWN][victim_square];
      pos.pst_eg[opp] -= PstEg[opp][PAWN][victim_square];
      break;
    }
    case MOVE_DOUBLE_PUSH:
      if (PawnAttackTable[side][to ^ 8] & pos.type_bb[PAWN] & pos.colour_bb[opp]) {
        pos.ep_square = to ^ 8;
        pos.key ^= EpKey[to & 7];
      }
      break;
    default: {  // promotions
      int t = kind - 3;
      int promoted = side + 2 * t;
      int pawn = side + 2 * PAWN;
      pos.board[to] = promoted;
      pos.type_bb[PAWN] ^= SquareBit(to);
      pos.type_bb[t] ^= SquareBit(to);
      pos.key ^= PieceKey[pawn][to] ^ PieceKey[promoted][to];
      pos.pawns_key ^= PieceKey[pawn][to];
      pos.piece_count[side][t] += 1;
      pos.piece_count[side][PAWN] -= 1;
      pos.material[side] += PieceValue[t];
      pos.game_phase += PhaseWeight[t] - PhaseWeight[PAWN];
      pos.pst_mg[side] += PstMg[side][t][to] - PstMg[side][PAWN][to];
      pos.pst_eg[side] += PstEg[side][t][to] - PstEg[side][PAWN][to];
      break;
    }
  }

  // 8. The other side moves.
  pos.side_to_move = opp;
  pos.key = ~pos.key;
}

void UnmakeMove(Position& pos, Move move, const UndoInfo& undo) {
  const int side = pos.side_to_move ^ 1, opp = pos.side_to_move;
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int piece = pos.board[to], type = piece >> 1;

  // 1. Saved fields.
  pos.castle_flags = undo.castle_flags;
  pos.ep_square = undo.ep_square;
  pos.reversible_plies = undo.reversible_plies;
  pos.key = undo.key;
  pos.pawns_key = undo.pawns_key;
  pos.history_len -= 1;

  // 2. Move the piece back.
  pos.board[from] = side + (piece & ~1);
  pos.board[to] = NO_PIECE;
  pos.colour_bb[side] ^= SquareBit(from) | SquareBit(to);
  pos.type_bb[type] ^= SquareBit(from) | SquareBit(to);
  pos.pst_mg[side] += PstMg[side][type][from] - PstMg[side][type][to];
  pos.pst_eg[side] += PstEg[side][type][from] - PstEg[side][type][to];
  if (type == KING) pos.king_square[side] = from;

  // 3. Put a captured piece back.
  const int ctype = undo.captured_type;
  if (ctype != NO_TYPE) {
    pos.board[to] = opp + 2 * ctype;
    TogglePiece(pos, opp, ctype, to);
    pos.piece_count[opp][ctype] += 1;
    pos.material[opp] += PieceValue[ctype];
    pos.game_phase += PhaseWeight[ctype];
    pos.pst_mg[opp] += PstMg[opp][ctype][to];
    pos.pst_eg[opp] += PstEg[opp][ctype][to];
  }

  // 4. What the move kind took along.
  switch (kind) {
    case MOVE_NORMAL:
    case MOVE_DOUBLE_PUSH:
      break;
    case MOVE_CASTLE: {
      int rook_from = CastleRookFrom(from, to);
      int rook_to = CastleRookTo(from, to);
      int rook = side + 2 * ROOK;
      pos.board[rook_to] = NO_PIECE;
      pos.board[rook_from] = rook;
      pos.colour_bb[side] ^= SquareBit(rook_from) | SquareBit(rook_to);
      pos.type_bb[ROOK] ^= SquareBit(rook_from) | SquareBit(rook_to);
      pos.pst_mg[side] += PstMg[side][ROOK][rook_from] - PstMg[side][ROOK][rook_to];
      pos.pst_eg[side] += PstEg[side][ROOK][rook_from] - PstEg[side][ROOK][rook_to];
      break;
    }
    case MOVE_EN_PASSANT: {
      int victim_square = to ^ 8;
      pos.board[victim_square] = opp + 2 * PAWN;
      TogglePiece(pos, opp, PAWN, victim_square);
      pos.piece_count[opp][PAWN] += 1;
      pos.game_phase += PhaseWeight[PAWN];
      pos.pst_mg[opp] += PstMg[opp][PAWN][victim_square];
      pos.pst_eg[opp] += PstEg[opp][PAWN][victim_square];
      break;
    }
    default: {  // promotions: the piece now on from turns back into a pawn
      int t = kind - 3;
      pos.board[from] = side + 2 * PAWN;
      pos.type_bb[PAWN] ^= SquareBit(from);
      pos.type_bb[t] ^= SquareBit(from);
      pos.piece_count[side][PAWN] += 1;
      pos.piece_count[side][t] -= 1;
      pos.material[side] -= PieceValue[t];
      pos.game_phase += PhaseWeight[PAWN] - PhaseWeight[t];
      pos.pst_mg[side] += PstMg[side][PAWN][from] - PstMg[side][t][from];
      pos.pst_eg[side] += PstEg[side][PAWN][from] - PstEg[side][t][from];
      break;
    }
  }

  // 5. Side to move back.
  pos.side_to_move = side;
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
