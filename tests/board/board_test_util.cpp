/*
 * Recomputes a position's derived fields from its board array to expose drift in them, and
 * produces varied positions to run such checks on. The generator plays random legal moves from
 * fixed FENs through MakeMove, drawing each move from the same legal-move wrapper that tests can
 * call. The checker returns text naming each mismatch, so an empty string means that all compared
 * fields agree.
 */
#include "board/board_test_util.h"

#include <sstream>

#include "eval/pst.h"
#include "eval/weights.h"

std::string CheckIncrementalFields(const Position& pos) {
  std::ostringstream out;
  Bitboard colour[2] = {0, 0}, type[6] = {0, 0, 0, 0, 0, 0};
  int count[2][6] = {}, material[2] = {0, 0}, mg[2] = {0, 0}, eg[2] = {0, 0}, phase = 0;
  int king[2] = {-1, -1};
  for (int s = 0; s < 64; s++) {
    int code = pos.board[s];
    if (code == NO_PIECE) continue;
    // A bad code is skipped before it can index the arrays, so further mismatches may be reported
    // after it.
    if (code < 0 || code > 11) {
      out << "bad code on " << s << "; ";
      continue;
    }
    // The low bit is the colour and the rest the type: code 7 gives colour 1, type 3.
    int c = code & 1, t = code >> 1;
    colour[c] |= SquareBit(s);
    type[t] |= SquareBit(s);
    count[c][t]++;
    material[c] += PieceValue[t];
    mg[c] += PstMg[c][t][s];
    eg[c] += PstEg[c][t][s];
    phase += PhaseWeight[t];
    if (t == KING) king[c] = s;
  }
  for (int c = 0; c < 2; c++) {
    if (colour[c] != pos.colour_bb[c]) out << "colour_bb[" << c << "]; ";
    if (material[c] != pos.material[c]) out << "material[" << c << "]; ";
    if (mg[c] != pos.pst_mg[c]) out << "pst_mg[" << c << "]; ";
    if (eg[c] != pos.pst_eg[c]) out << "pst_eg[" << c << "]; ";
    if (king[c] != pos.king_square[c]) out << "king_square[" << c << "]; ";
    for (int t = 0; t < 6; t++)
      if (count[c][t] != pos.piece_count[c][t]) out << "piece_count[" << c << "][" << t << "]; ";
  }
  for (int t = 0; t < 6; t++)
    if (type[t] != pos.type_bb[t]) out << "type_bb[" << t << "]; ";
  if (phase != pos.game_phase) out << "game_phase; ";
  if (pos.key != ComputeKey(pos)) out << "key; ";
  if (pos.pawns_key != ComputePawnsKey(pos)) out << "pawns_key; ";
  return out.str();
}

std::vector<Move> LegalMoves(Position& pos) {
  Move moves[MAX_MOVES];
  int n = GenerateLegalMoves(pos, moves);
  return std::vector<Move>(moves, moves + n);
}

// The same seed repeats the same random draws. Positions are recorded after each move, so the
// starting FENs themselves are not added.
std::vector<Position> RandomPositions(int count, unsigned seed) {
  static const char* seeds[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  std::mt19937 rng(seed);
  std::vector<Position> out;
  while ((int)out.size() < count) {
    Position pos;
    SetupFromFen(pos, seeds[rng() % (sizeof(seeds) / sizeof(seeds[0]))]);
    // Gives 1 to 60 plies; a walk ends sooner without legal moves or once count is reached.
    int plies = 1 + rng() % 60;
    for (int i = 0; i < plies; i++) {
      std::vector<Move> moves = LegalMoves(pos);
      if (moves.empty()) break;
      UndoInfo undo;
      MakeMove(pos, moves[rng() % moves.size()], undo);
      // Positions before an irreversible move cannot recur, so the history restarts before the
      // copy is stored.
      if (pos.reversible_plies == 0) pos.history_len = 0;
      out.push_back(pos);
      if ((int)out.size() >= count) break;
    }
  }
  return out;
}
