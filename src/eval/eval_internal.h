// Internals of the evaluation, shared by its source files and by its tests:
// the scratch record of one call, the pawn cache, the term tables and the
// per-term functions. Code outside eval/ uses eval/evaluate.h instead.
#pragma once

#include <cstdint>

#include "board/types.h"

struct Position;

// Scratch record of one evaluation, one per thread (each searcher thread
// evaluates with its own). Every field a call reads is written earlier in
// the same call; scores inside are from White's view, [2] is by colour.
struct EvalRecord {
  int mg, eg;                  // middlegame and endgame accumulators, White minus Black
  int mg_weight, eg_weight;    // phase weights out of 24
  int scale;                   // draw scale out of 64
  int pawn_mg[2], pawn_eg[2];  // pawn structure of each colour
  int piece_mg[2], piece_eg[2];
  int mob_mg[2], mob_eg[2];
  int attack_weight[2];  // weight gathered against the enemy king
  int attackers[2];      // pieces that hit the enemy king zone
  int king_attack[2];
  Bitboard king_zone[2];       // squares around the enemy king that colour attacks
  Bitboard pawn_attacks[2];    // squares the colour's pawns attack
  Bitboard pawn_span[2];       // pawn_attacks filled forward to the edge
  Bitboard king_diag_rays[2];  // bishop lines from the colour's own king
  Bitboard king_line_rays[2];  // rook lines from the colour's own king
};
extern thread_local EvalRecord EvalState;

// Pawn-structure cache, one per thread, indexed by the low bits of the pawns
// key. Zero-filled
// at start, never cleared: the zero key of a pawnless position matches the
// zero-filled slot 0, whose 0/0 is its right value. 4096 entries (64 KB)
// keep most of a search's pawn structures: bench misses 279 thousand times
// instead of 519 thousand with 512, and the result of every call is the same.
struct PawnHashEntry {
  uint64_t key;
  int32_t mg;
  int32_t eg;
};
enum { PAWN_HASH_SIZE = 4096 };
extern thread_local PawnHashEntry PawnHash[PAWN_HASH_SIZE];

enum { TEMPO = 5, LAZY_MARGIN = 180, FULL_SCALE = 64, PHASE_CAP = 24 };

// Whether the set holds the square.
inline bool Has(Bitboard set, int square) {
  return (set >> square) & 1;
}

// The colour of h1, and the colour of a1.
const Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
const Bitboard DARK_SQUARES = ~LIGHT_SQUARES;

// Squares ahead of a square on its file: towards rank 8 for White, rank 1 for
// Black. [colour][square]
extern Bitboard ForwardFileMask[2][64];

// Pawn structure tables. Value tables are [colour][square], Black's entry is
// White's for the rank-mirrored square.
extern Bitboard PassedMask[2][64];
extern Bitboard AdjacentFilesMask[8];
extern Bitboard SupportMask[2][64];
extern int PhalanxTable[2][64];
extern int PassedMgTable[2][64];
extern int PassedEgTable[2][64];
extern int CandidateMgTable[2][64];
extern int CandidateEgTable[2][64];
extern int IsolatedMgTable[2][64];
extern int IsolatedEgTable[2][64];
extern int UnsupportedMgTable[2][64];
extern int UnsupportedEgTable[2][64];

// Piece tables. Mobility is [knight, bishop, rook, queen][counted squares],
// zone weights [same piece order][king-zone squares hit].
enum { MOB_KNIGHT = 0, MOB_BISHOP = 1, MOB_ROOK = 2, MOB_QUEEN = 3 };
extern const int MobilityMg[4][28];
extern const int MobilityEg[4][28];
extern const int ZoneAttackWeight[4][12];
// [bishop, rook, queen][piece square][king square]: the piece's empty-board
// lines meet the squares next to that king.
enum { REACH_BISHOP = 0, REACH_ROOK = 1, REACH_QUEEN = 2 };
extern bool KingZoneReach[3][64][64];
extern int KnightOutpostTable[2][64];
extern int BishopOutpostTable[2][64];
extern int RookOutpostTable[2][64];
extern Bitboard BishopBlockMask[2][64];
extern int BishopBlockPenalty[2][64];

// King-danger score by gathered attack weight.
extern int KingDangerTable[256];

// Endgame tables.
extern int KingDistanceBonus[64][64];
extern int KbnLightCornerTable[64];
extern int KbnDarkCornerTable[64];

// Table builders, one per term file; InitEvalTables runs them all.
void InitPieceTables();
void InitPawnTables();
void InitKingTables();
void InitEndgameTables();

// Attack sets and zeroed piece fields of the full path.
void PrepareAttackSets(const Position& pos);

// Pawn structure: adds the White-minus-Black balance to EvalState.mg/eg,
// through the cache.
void EvaluatePawns(const Position& pos);
// Adds colour c's pawn terms into pawn_mg[c] and pawn_eg[c].
void EvaluatePawnsOfSide(const Position& pos, int c);

// Piece terms of colour c; they add into EvalState and read the attack sets
// of PrepareAttackSets. Queens must come after the colour's other pieces.
void EvaluateKnights(const Position& pos, int c);
void EvaluateBishops(const Position& pos, int c);
void EvaluateRooks(const Position& pos, int c);
void EvaluateQueens(const Position& pos, int c);

// Shelter of c's king into EvalState.mg, and king_attack[c] from the gathered
// weight (limited to 255 and written back).
void EvaluateKing(const Position& pos, int c);

// Fixed patterns, White's view.
int TrappedPiecesScore(const Position& pos);
int BlockedCPawnScore(const Position& pos);

// Pawnless endings, White's view; only for positions without pawns.
int PawnlessScore(const Position& pos);
// Sets EvalState.scale to 0, 8 or 32 for hard-to-win material, given the
// White-view score so far; leaves it alone otherwise.
void ScaleForDraw(const Position& pos, int score);

// Key-derived perturbation of the strength limit (0 when it is off), for the
// divisor 10 (full) or 15 (fast). Wide type: the Elo value is stored
// unchecked.
int64_t StrengthNoise(const Position& pos, int divisor);
