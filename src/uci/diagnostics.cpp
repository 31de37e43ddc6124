/*
 * Prints a position and its static evaluation as text. The keys and piece-square sums carried in
 * the position appear beside the same values computed from scratch, so a pair that differs points
 * to an incremental update gone wrong. The detailed view prints the board view first, then adds
 * fields taken from the FEN and the position.
 */
#include "uci/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/pst.h"

namespace {

// The castling field of the position's FEN: KQkq, or in Chess960 the
// castling rooks' files (HAha); "-" for none.
void CastlingField(const Position& pos, char* out) {
  char fen[FEN_FIELDS_SIZE];
  WriteFenFields(pos, fen);
  // The castling field is the third: the first blank ends the board, the second ends the side to
  // move, and the text starts just after it. In "... w KQkq -" that is the K.
  const char* field = std::strchr(std::strchr(fen, ' ') + 1, ' ') + 1;
  // Stops at four characters, so out needs room for five with the closing zero.
  int n = 0;
  while (n < 4 && field[n] != ' ') out[n] = field[n], n++;
  out[n] = 0;
}

}  // namespace

void PrintPosition(const Position& pos) {
  const char* rule = "--------------------------------------------\n";
  std::printf("%s", rule);
  // Rank 8 is printed first; e4, rank index 3 and file index 4, is read from board[28].
  for (int rank = 7; rank >= 0; rank--) {
    char row[17];
    for (int file = 0; file < 8; file++) {
      int code = pos.board[rank * 8 + file];
      row[2 * file] = code == NO_PIECE ? '.' : PIECE_LETTERS[code];
      row[2 * file + 1] = ' ';
    }
    row[16] = 0;
    std::printf("%s %d\n", row, rank + 1);
  }
  std::printf("\na b c d e f g h\n");
  std::printf("Incremental  hash: %llu pawn: %llu \n", (unsigned long long)pos.key,
              (unsigned long long)pos.pawns_key);
  std::printf("Recalculated hash: %llu pawn: %llu \n", (unsigned long long)ComputeKey(pos),
              (unsigned long long)ComputePawnsKey(pos));
  std::printf("Incremental  pst  mg %d eg %d\n", pos.pst_mg[WHITE] - pos.pst_mg[BLACK],
              pos.pst_eg[WHITE] - pos.pst_eg[BLACK]);
  // White adds and Black subtracts, matching the differences printed above.
  int mg = 0, eg = 0;
  for (int type = PAWN; type <= KING; type++) {
    for (int colour = WHITE; colour <= BLACK; colour++) {
      Bitboard b = Pieces(pos, colour, type);
      while (b) {
        int s = PopLowest(b);
        int sign = colour == WHITE ? 1 : -1;
        mg += sign * PstMg[colour][type][s];
        eg += sign * PstEg[colour][type][s];
      }
    }
  }
  std::printf("Recalculated pst  mg %d eg %d\n", mg, eg);
  // In Chess960 the castling rooks are not where the board shows them to
  // be for standard chess: their files are said.
  if (pos.chess960) {
    char castling[5];
    CastlingField(pos, castling);
    std::printf("Castling rights: %s\n", castling);
  }
  std::printf("%s", rule);
}

void PrintPositionDetails(const Position& pos) {
  PrintPosition(pos);
  char fen[FEN_FIELDS_SIZE];
  WriteFenFields(pos, fen);
  char castling[5];
  CastlingField(pos, castling);
  std::printf("Fen: %s\n", fen);
  std::printf("Side to move: %s\n", pos.side_to_move == WHITE ? "white" : "black");
  std::printf("Castling rights: %s\n", castling);
  std::printf("En passant: %s\n", pos.ep_square == NO_SQUARE ? "-" : SquareName(pos.ep_square));
  std::printf("Reversible plies: %d\n", pos.reversible_plies);
  std::printf("Key: %016llx\n", (unsigned long long)pos.key);
}

void PrintEvaluation(const Position& pos) {
  // The window spans mate to mate, so no narrower bound applies.
  std::printf(" %d \n", Evaluate(pos, -SCORE_MATE, SCORE_MATE));
  std::printf("info string centipawns, side to move\n");
}
