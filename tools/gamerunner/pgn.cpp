/*
 * Turns moves into algebraic notation and lays out the text of a PGN game. MoveToSan reads the
 * piece, the capture and any clash from the board before the move, then plays the move and takes
 * it back to find check or mate. PgnMoveText takes such words ready-made and only numbers and
 * wraps them.
 */
#include "gamerunner/pgn.h"

#include <algorithm>

namespace gamerunner {

std::string MoveToSan(Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
  const int piece = pos.board[from], type = PieceType(piece);
  std::string san;
  if (kind == MOVE_CASTLE) {
    san = to > from ? "O-O" : "O-O-O";
  } else {
    bool capture = pos.board[to] != NO_PIECE || kind == MOVE_EN_PASSANT;
    if (type == PAWN) {
      if (capture) san += (char)('a' + FileOf(from));
    } else {
      san += "PNBRQK"[type];
      // Another piece of the same kind reaching the same square needs the
      // file, else the rank, else both.
      Move legal[MAX_MOVES];
      int count = GenerateLegalMoves(pos, legal);
      bool clash = false, same_file = false, same_rank = false;
      for (int i = 0; i < count; i++) {
        int other = MoveFrom(legal[i]);
        if (other == from || MoveTo(legal[i]) != to || pos.board[other] != piece) continue;
        clash = true;
        same_file |= FileOf(other) == FileOf(from);
        same_rank |= RankOf(other) == RankOf(from);
      }
      // The file is preferred and gives way to the rank only when the rank alone settles it.
      // Knights on b1 and f3 going to d2 give Nbd2 for the first; rooks on a1 and a5 going to a3
      // give R1a3.
      if (clash && (!same_file || same_rank)) san += (char)('a' + FileOf(from));
      if (clash && same_file) san += (char)('1' + RankOf(from));
    }
    if (capture) san += 'x';
    san += SquareName(to);
    if (IsPromotion(move)) {
      san += '=';
      // The index relies on the promotion kinds being consecutive, in the order knight, bishop,
      // rook, queen.
      san += "NBRQ"[kind - MOVE_PROMOTE_KNIGHT];
    }
  }
  UndoInfo undo;
  MakeMove(pos, move, undo);
  if (SideInCheck(pos)) {
    Move replies[MAX_MOVES];
    san += GenerateLegalMoves(pos, replies) > 0 ? '+' : '#';
  }
  UnmakeMove(pos, move, undo);
  return san;
}

std::string PgnEscape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

std::string PgnMoveText(int start_side, int start_fullmove, const std::vector<std::string>& san,
                        std::string comment, const std::string& result) {
  std::string text;
  size_t column = 0;
  auto add = [&](const std::string& word) {
    // The 1 is the joining space: at column 75 a word of 3 fills the line to exactly 79, and a
    // word of 4 starts a new one.
    if (column + word.size() + 1 > 79) {
      text += "\n";
      column = 0;
    } else if (column > 0) {
      text += " ";
      column++;
    }
    text += word;
    column += word.size();
  };
  int side = start_side, number = start_fullmove;
  for (size_t m = 0; m < san.size(); m++) {
    if (side == WHITE)
      add(std::to_string(number) + ".");
    else if (m == 0)
      add(std::to_string(number) + "...");
    add(san[m]);
    if (side == BLACK) number++;
    side ^= 1;
  }
  // PGN brace comments do not nest, so a closing brace inside would end the comment early.
  std::replace(comment.begin(), comment.end(), '}', ')');
  add("{" + comment + "}");
  add(result);
  return text;
}

}  // namespace gamerunner
