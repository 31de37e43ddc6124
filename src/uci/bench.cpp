// The bench searches and the perft count, for the command line and the
// prompt alike.
#include "uci/bench.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "board/perft.h"
#include "board/position.h"
#include "eval/weights.h"
#include "io/clock.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/tt.h"
#include "settings/settings.h"

namespace {

// Openings, middlegames and endgames, searched one after another by bench.
const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
    "rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/ppp1pppp/5n2/3p4/3P1B2/5N2/PPP1PPPP/RN1QKB1R b KQkq - 3 3",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
    "6k1/3b3r/1p1p4/p1n2p2/1PPNpP1q/P3Q1p1/1R1RB1P1/5K2 b - - 0 1",
    "r2r1n2/pp2bk2/2p1p2p/3q4/3PN1QP/2P3R1/P4PP1/5RK1 w - - 0 1",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "6k1/4pp1p/3p2p1/P1pPb3/R7/1r2P1PP/3B1P2/6K1 w - - 0 1",
    "8/3p3B/5p2/5P2/p7/PP5b/k7/6K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "8/8/8/5N2/8/p7/8/2NK3k w - - 0 1",
    "8/3k4/8/8/8/4B3/4KB2/2B5 w - - 0 1",
    "8/8/1P6/5pr1/8/4R3/7k/2K5 w - - 0 1",
    "8/2p4P/8/kr6/6R1/8/8/1K6 w - - 0 1",
    "8/8/3P3k/8/1p6/8/1P6/1K3n2 b - - 0 1",
    "8/R7/2q5/8/6k1/8/1P5p/K6R w - - 0 124",
};

}  // namespace

uint64_t SearchFromCleared(Position& pos, int depth, long long* microseconds) {
  ClearOrderingTables(MainSearcher().ordering);
  TransClear();
  ResetTimeControl();
  TimeControl.depth = depth;
  ComputeTimeBudget(pos.side_to_move);
  const long long start = ClockMicroseconds();
  Iterate(pos);
  *microseconds += ClockMicroseconds() - start;
  return TotalNodes();
}

void RunBench(int depth) {
  // The bench searches with the start-up settings, whatever the session has
  // set (so that its node total is the search's signature at the prompt
  // too), and everything it changes is put back afterwards: the options, the
  // evaluation's values and weights, the search parameters, the output and
  // input settings, the thread count and the table's size (its entries are
  // cleared anyway).
  const Settings options = Options;
  int piece_values[7];
  std::memcpy(piece_values, PieceValue, sizeof piece_values);
  const EvalWeights weights = Weights;
  const SearchParameters params = SearchParams;
  const int reporting = SearchReporting, reads_input = SearchReadsInput;
  const int threads = SearchThreadCount();
  const int table_mb = (int)(TransEntries / TRANS_ENTRIES_PER_MB);
  SetDefaultWeights();
  SetDefaultSearchParams();
  Options.analyse = 1;  // no book moves
  Options.multipv = 1;
  Options.limit_strength = 0;
  Options.uci_elo = 2600;
  Options.position_learning = 0;
  Options.verbose = 0;
  SearchReporting = 0;
  SearchReadsInput = 0;
  SetSearchThreads(1);
  if (table_mb != TRANS_DEFAULT_MB) TransResize(TRANS_DEFAULT_MB);
  uint64_t total = 0;
  // The time of the searches alone: emptying the 16 MB table before each is
  // preparation, not search (Stockfish's bench leaves its clearing out too).
  long long searching = 0;  // microseconds
  for (const char* fen : BENCH_POSITIONS) {
    Position pos;
    const bool set_up = SetupFromFen(pos, fen);
    assert(set_up);  // every bench FEN is a legal position
    (void)set_up;
    total += SearchFromCleared(pos, depth, &searching);
  }
  Options = options;
  std::memcpy(PieceValue, piece_values, sizeof piece_values);
  Weights = weights;
  SearchParams = params;
  SearchReporting = reporting;
  SearchReadsInput = reads_input;
  SetSearchThreads(threads);
  if (table_mb != TRANS_DEFAULT_MB) TransResize(table_mb);
  ResetTimeControl();
  const long long elapsed = searching / 1000;
  std::printf("Total time (ms): %lld\n", elapsed);
  std::printf("Nodes searched: %llu\n", (unsigned long long)total);
  std::printf("Nodes/second: %llu\n",
              (unsigned long long)(elapsed > 0 ? total * 1000 / (uint64_t)elapsed : 0));
}

void PrintPerft(Position& pos, int depth) {
  Move moves[MAX_MOVES];
  const int count = GenerateLegalMoves(pos, moves);
  uint64_t total = 0;
  const long long start = ClockMicroseconds();
  for (int i = 0; i < count; i++) {
    UndoInfo undo;
    MakeMove(pos, moves[i], undo);
    const uint64_t n = Perft(pos, depth - 1);
    UnmakeMove(pos, moves[i], undo);
    total += n;
    char text[6];
    MoveToText(moves[i], text);
    std::printf("%s: %llu\n", text, (unsigned long long)n);
  }
  const double elapsed = (ClockMicroseconds() - start) * 1e-6;
  std::printf("\nNodes searched: %llu\n", (unsigned long long)total);
  std::fprintf(stderr, "Time: %.3f s, %.0f nodes/second\n", elapsed,
               elapsed > 0 ? total / elapsed : 0.0);
}
