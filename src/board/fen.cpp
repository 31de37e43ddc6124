// FEN setup, the keys computed from scratch, and moves as text.
#include <cstring>

#include "board/board_internal.h"

const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

uint64_t ComputeKey(const Position& pos) {
  uint64_t k = 0;
  for (int s = 0; s < 64; s++)
    if (pos.board[s] != NO_PIECE) k ^= PieceKey[pos.board[s]][s];
  k ^= pos.castling.keys[pos.castle_flags];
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

// The position's pieces placed afresh on an empty board: every field that
// follows from where the pieces stand, computed from the board array. The
// keys are left at 0.
Position PlacedAfresh(const Position& pos) {
  Position fresh = {};
  for (int s = 0; s < 64; s++) fresh.board[s] = NO_PIECE;
  for (int s = 0; s < 64; s++)
    if (pos.board[s] != NO_PIECE) AddPiece(fresh, pos.board[s], s, KEEP_KEYS);
  return fresh;
}

}  // namespace

bool IncrementalFieldsMatch(const Position& pos) {
  const Position fresh = PlacedAfresh(pos);
  for (int colour = WHITE; colour <= BLACK; colour++) {
    if (fresh.colour_bb[colour] != pos.colour_bb[colour] ||
        fresh.material[colour] != pos.material[colour] ||
        fresh.pst_mg[colour] != pos.pst_mg[colour] || fresh.pst_eg[colour] != pos.pst_eg[colour])
      return false;
    // (A side without a king, as after a king capture in a line that ignored
    // a check, keeps the square its king last stood on.)
    if (fresh.piece_count[colour][KING] != 0 &&
        fresh.king_square[colour] != pos.king_square[colour])
      return false;
    for (int type = PAWN; type <= KING; type++)
      if (fresh.piece_count[colour][type] != pos.piece_count[colour][type]) return false;
  }
  for (int type = PAWN; type <= KING; type++)
    if (fresh.type_bb[type] != pos.type_bb[type]) return false;
  return fresh.game_phase == pos.game_phase && ComputeKey(pos) == pos.key &&
         ComputePawnsKey(pos) == pos.pawns_key;
}

void RecountPieceSums(Position& pos) {
  const Position fresh = PlacedAfresh(pos);
  for (int colour = WHITE; colour <= BLACK; colour++) {
    pos.material[colour] = fresh.material[colour];
    pos.pst_mg[colour] = fresh.pst_mg[colour];
    pos.pst_eg[colour] = fresh.pst_eg[colour];
  }
  pos.game_phase = fresh.game_phase;
}

namespace {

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

// The largest half-move clock read from a FEN.
const int FEN_PLIES_LIMIT = 1000;

// Reads one Chess960 castling letter: K or Q (k or q for Black) for the
// outermost rook on that side of the king, or the castling rook's file (A-H,
// a-h). A right whose king is off its first rank or whose rook is missing is
// dropped; false for a letter that is none of these.
bool ReadChess960Right(Position& pos, char letter, int rook_from[4]) {
  const bool white = letter >= 'A' && letter <= 'Z';
  const int colour = white ? WHITE : BLACK;
  const char lower = white ? (char)(letter - 'A' + 'a') : letter;
  const int home = colour == WHITE ? 0 : 56;
  const int king = pos.king_square[colour];
  if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h')) return false;
  if (pos.piece_count[colour][KING] != 1 || RankOf(king) != RankOf(home)) return true;
  const int rook = MakePiece(colour, ROOK);
  int square = NO_SQUARE;
  if (lower == 'k') {
    for (int s = home + 7; s > king; s--)
      if (pos.board[s] == rook) {
        square = s;
        break;
      }
  } else if (lower == 'q') {
    for (int s = home; s < king; s++)
      if (pos.board[s] == rook) {
        square = s;
        break;
      }
  } else if (pos.board[home + (lower - 'a')] == rook) {
    square = home + (lower - 'a');
  }
  if (square == NO_SQUARE) return true;
  const int index = 2 * colour + (square < king ? 1 : 0);
  if (rook_from[index] == NO_SQUARE) {
    rook_from[index] = square;
    pos.castle_flags |= 1 << index;
  }
  return true;
}

}  // namespace

bool SetupFromFen(Position& out, const char* text, bool chess960) {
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
      AddPiece(pos, (int)(letter - PIECE_LETTERS), rank * 8 + file, KEEP_KEYS);
      file++;
      p++;
    }
    char sep = *p;
    if (rank > 0 ? sep != '/' : sep != ' ') return false;
    p++;
  }

  // Side to move: 'w' or 'b'.
  if (*p != 'w' && *p != 'b') return false;
  pos.side_to_move = *p == 'w' ? WHITE : BLACK;
  p++;
  if (*p != ' ') return false;
  p++;

  // Castling rights in the fixed order K, Q, k, q, or '-'; in Chess960 the
  // letters (the rooks' files among them) in any order.
  int rook_from[4] = {NO_SQUARE, NO_SQUARE, NO_SQUARE, NO_SQUARE};
  if (*p == '-') {
    p++;
  } else if (!chess960) {
    for (const CastlingRule& castling : StandardCastling.rules)
      if (*p == castling.letter) pos.castle_flags |= castling.right, p++;
    if (pos.castle_flags == 0) return false;
  } else {
    const char* first = p;
    for (; *p != 0 && *p != ' '; p++)
      if (!ReadChess960Right(pos, *p, rook_from)) return false;
    if (p == first) return false;
  }
  if (*p != ' ') return false;
  p++;

  // En passant.
  pos.ep_square = NO_SQUARE;
  if (*p == '-') {
    p++;
  } else {
    int ep = ParseSquare(p);
    if (ep == NO_SQUARE) return false;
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
  if (pos.type_bb[PAWN] & (RANK_1 | RANK_8)) return false;

  // A castle flag without its king and rook at home is dropped: castling
  // would otherwise move a rook that is not there.
  pos.chess960 = chess960;
  pos.castling = StandardCastling;
  if (chess960) {
    const int kings[2] = {pos.king_square[WHITE], pos.king_square[BLACK]};
    BuildCastlingSetup(pos.castling, kings, rook_from);
  }
  for (const CastlingRule& castling : pos.castling.rules)
    if (pos.board[castling.king_from] != MakePiece(castling.colour, KING) ||
        pos.board[castling.rook_from] != MakePiece(castling.colour, ROOK))
      pos.castle_flags &= ~castling.right;

  pos.key = ComputeKey(pos);
  pos.pawns_key = ComputePawnsKey(pos);
  // The side that just moved must not be left in check.
  if (IsAttacked(pos, pos.king_square[pos.side_to_move ^ 1], pos.side_to_move)) return false;

  out = pos;
  return true;
}

namespace {

// "a1" .. "h8" by square, each with its NUL, built by the compiler.
struct SquareNameTable {
  char name[64][3];
  constexpr SquareNameTable() : name() {
    for (int s = 0; s < 64; s++) {
      name[s][0] = (char)('a' + (s & 7));
      name[s][1] = (char)('1' + (s >> 3));
    }
  }
};
constexpr SquareNameTable SQUARE_NAMES;

}  // namespace

int ParseSquare(const char* name) {
  if (name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return NO_SQUARE;
  return (name[0] - 'a') + 8 * (name[1] - '1');
}

const char* SquareName(int square) {
  return SQUARE_NAMES.name[square];
}

Move TextToMove(const Position& pos, const char* text) {
  if (text == nullptr) return 0;
  // The second square is read only after the first: the text may end sooner.
  const int from = ParseSquare(text);
  if (from == NO_SQUARE) return 0;
  const int to = ParseSquare(text + 2);
  if (to == NO_SQUARE) return 0;
  int piece = pos.board[from];
  int distance = to > from ? to - from : from - to;
  int kind = MOVE_NORMAL;
  if (piece != NO_PIECE && (piece >> 1) == KING) {
    if (!pos.chess960) {
      kind = distance == 2 ? MOVE_CASTLE : MOVE_NORMAL;
    } else {
      // The king taking its own castling rook, or the two-square move of a
      // king from its castling square to a castling destination.
      const int colour = PieceColour(piece);
      for (int i = 2 * colour; i < 2 * colour + 2; i++) {
        const CastlingRule& castling = pos.castling.rules[i];
        if (from != castling.king_from) continue;
        if (to == castling.rook_from && pos.board[to] == MakePiece(colour, ROOK))
          return MakeMoveWord(from, castling.king_to, MOVE_CASTLE);
        if (distance == 2 && to == castling.king_to) kind = MOVE_CASTLE;
      }
    }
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
  const char* from = SquareName(MoveFrom(move));
  const char* to = SquareName(MoveTo(move));
  buffer[0] = from[0];
  buffer[1] = from[1];
  buffer[2] = to[0];
  buffer[3] = to[1];
  buffer[4] = 0;
  if (IsPromotion(move)) {
    buffer[4] = "nbrq"[MoveKind(move) & 3];
    buffer[5] = 0;
  }
}

void MoveToText(const Position& pos, Move move, char* buffer) {
  MoveToText(move, buffer);
  if (!pos.chess960 || MoveKind(move) != MOVE_CASTLE) return;
  const char* rook = SquareName(pos.castling.rules[CastlingIndex(MoveTo(move))].rook_from);
  buffer[2] = rook[0];
  buffer[3] = rook[1];
}

void WriteFenFields(const Position& pos, char* out) {
  char* p = out;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = pos.board[rank * 8 + file];
      if (code == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) *p++ = (char)('0' + empty);
      empty = 0;
      *p++ = PIECE_LETTERS[code];
    }
    if (empty) *p++ = (char)('0' + empty);
    *p++ = rank > 0 ? '/' : ' ';
  }
  *p++ = pos.side_to_move == WHITE ? 'w' : 'b';
  *p++ = ' ';
  if (pos.castle_flags == 0) *p++ = '-';
  for (const CastlingRule& castling : pos.castling.rules) {
    if (!(pos.castle_flags & castling.right)) continue;
    const char file = (char)((castling.colour == WHITE ? 'A' : 'a') + FileOf(castling.rook_from));
    *p++ = pos.chess960 ? file : castling.letter;
  }
  *p++ = ' ';
  const char* ep = pos.ep_square == NO_SQUARE ? "-" : SquareName(pos.ep_square);
  while (*ep) *p++ = *ep++;
  *p = 0;
}
