#include "board/tables.h"

#include "board/board_internal.h"

const char PIECE_LETTERS[13] = "PpNnBbRrQqKk";

int BitIndex[64];

Bitboard DiagMask[64];
Bitboard AntiDiagMask[64];

Bitboard RankAttackTable[64][64];
Bitboard FileAttackTable[64][64];
Bitboard DiagAttackTable[64][64];
Bitboard AntiDiagAttackTable[64][64];

Bitboard PawnAttackTable[2][64];
Bitboard KnightAttackTable[64];
Bitboard KingAttackTable[64];
Bitboard EmptyBishopAttacks[64];
Bitboard EmptyRookAttacks[64];
Bitboard BetweenMask[64][64];
Bitboard LineMask[64][64];

CastlingSetup StandardCastling;

uint64_t PieceKey[12][64];
uint64_t CastleKey[16];
uint64_t EpKey[8];
uint64_t CastleRookFileKey[4][8];

const int PhaseWeight[7] = {0, 1, 1, 2, 4, 0, 0};

namespace {

uint64_t KeyGenerator = 1;

uint64_t NextKey() {
  KeyGenerator = KeyGenerator * 1103515245ULL + 12345ULL;
  return KeyGenerator;
}

// Builds one slider table. The line position of a square is its file, or its
// rank for file lines; bit k of the index stands for line position k + 1.
void BuildLineTable(Bitboard table[64][64], int step1, int step2, bool by_rank) {
  const int steps[2] = {step1, step2};
  for (int s = 0; s < 64; s++) {
    int x0 = (s >> 3) * 16 + (s & 7);
    for (int w = 0; w < 64; w++) {
      Bitboard set = 0;
      for (int step : steps) {
        int x = x0;
        for (;;) {
          x += step;
          if (x & 0x88) break;
          int sq = (x & 7) + 8 * (x >> 4);
          set |= SquareBit(sq);
          int p = by_rank ? (sq >> 3) : (sq & 7);
          if ((((w << 1) >> p) & 1) != 0) break;
        }
      }
      table[s][w] = set;
    }
  }
}

Bitboard StepTargets(int s, const int (*deltas)[2], int count) {
  Bitboard set = 0;
  int f = s & 7, r = s >> 3;
  for (int i = 0; i < count; i++) {
    int nf = f + deltas[i][0], nr = r + deltas[i][1];
    if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) set |= SquareBit(nr * 8 + nf);
  }
  return set;
}

}  // namespace

bool CpuHasPopcnt = false;

void InitBoardTables() {
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__POPCNT__)
  __builtin_cpu_init();
  CpuHasPopcnt = __builtin_cpu_supports("popcnt");
#endif
  for (int i = 0; i < 64; i++) BitIndex[((1ULL << i) * 0x0218A392CD3D5DBFULL) >> 58] = i;

  for (int s = 0; s < 64; s++) {
    int f = s & 7, r = s >> 3;
    int t = f - r;
    DiagMask[s] = r < f ? 0x8040201008040201ULL >> (8 * t) : 0x8040201008040201ULL << (-8 * t);
    int u = f + r - 7;
    AntiDiagMask[s] = u > 0 ? 0x0102040810204080ULL << (8 * u) : 0x0102040810204080ULL >> (-8 * u);
  }

  BuildLineTable(RankAttackTable, 1, -1, false);
  BuildLineTable(FileAttackTable, 16, -16, true);
  BuildLineTable(DiagAttackTable, 17, -17, false);
  BuildLineTable(AntiDiagAttackTable, 15, -15, false);

  static const int knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                   {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static const int king[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                 {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  static const int white_pawn[2][2] = {{-1, 1}, {1, 1}};
  static const int black_pawn[2][2] = {{-1, -1}, {1, -1}};
  for (int s = 0; s < 64; s++) {
    KnightAttackTable[s] = StepTargets(s, knight, 8);
    KingAttackTable[s] = StepTargets(s, king, 8);
    PawnAttackTable[WHITE][s] = StepTargets(s, white_pawn, 2);
    PawnAttackTable[BLACK][s] = StepTargets(s, black_pawn, 2);
    EmptyRookAttacks[s] = RankAttackTable[s][0] | FileAttackTable[s][0];
    EmptyBishopAttacks[s] = DiagAttackTable[s][0] | AntiDiagAttackTable[s][0];
  }

  // Between two squares of a line: the squares a slider on the first sees
  // towards the second with only the second occupied, and that a slider on
  // the second sees towards the first.
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      const Bitboard both = SquareBit(a) | SquareBit(b);
      Bitboard between = 0, line = 0;
      if (EmptyRookAttacks[a] & SquareBit(b)) {
        between = RookAttacks(both, a) & RookAttacks(both, b);
        line = (EmptyRookAttacks[a] & EmptyRookAttacks[b]) | both;
      } else if (EmptyBishopAttacks[a] & SquareBit(b)) {
        between = BishopAttacks(both, a) & BishopAttacks(both, b);
        line = (EmptyBishopAttacks[a] & EmptyBishopAttacks[b]) | both;
      }
      BetweenMask[a][b] = between;
      LineMask[a][b] = line;
    }
  }

  // The key values are part of the book file format: never change the
  // generator or the draw order.
  KeyGenerator = 1;
  for (int p = 0; p < 12; p++)
    for (int s = 0; s < 64; s++) PieceKey[p][s] = NextKey();
  for (int c = 0; c < 16; c++) CastleKey[c] = NextKey();
  for (int f = 0; f < 8; f++) EpKey[f] = NextKey();
  for (int r = 0; r < 4; r++)
    for (int f = 0; f < 8; f++) CastleRookFileKey[r][f] = NextKey();
  // A rook in its corner adds nothing: standard keys are the rights' alone.
  for (int r = 0; r < 4; r++) CastleRookFileKey[r][r & 1 ? 0 : 7] = 0;

  const int kings[2] = {E1, E8};
  const int rooks[4] = {H1, A1, H8, A8};
  BuildCastlingSetup(StandardCastling, kings, rooks);
}

namespace {

// The squares from a to b on one rank, both included.
Bitboard RankSpan(int a, int b) {
  return BetweenMask[a][b] | SquareBit(a) | SquareBit(b);
}

}  // namespace

void BuildCastlingSetup(CastlingSetup& setup, const int king_from[2], const int rook_from[4]) {
  static const char letters[4] = {'K', 'Q', 'k', 'q'};
  for (int i = 0; i < 4; i++) {
    const int colour = i >> 1;
    const bool is_short = (i & 1) == 0;
    const int home = colour == WHITE ? 0 : 56;
    const bool given = rook_from[i] != NO_SQUARE;
    CastlingRule& rule = setup.rules[i];
    rule.colour = colour;
    rule.right = 1 << i;
    rule.letter = letters[i];
    rule.king_from = given ? king_from[colour] : home + 4;
    rule.rook_from = given ? rook_from[i] : home + (is_short ? 7 : 0);
    rule.king_to = home + (is_short ? 6 : 2);
    rule.rook_to = home + (is_short ? 5 : 3);
    const Bitboard pieces = SquareBit(rule.king_from) | SquareBit(rule.rook_from);
    rule.must_be_empty =
        (RankSpan(rule.king_from, rule.king_to) | RankSpan(rule.rook_from, rule.rook_to)) & ~pieces;
    rule.must_be_safe = (RankSpan(rule.king_from, rule.king_to) & ~SquareBit(rule.king_to)) |
                        SquareBit(rule.king_from);
  }
  // A move from or to a king's or rook's first square ends the rights that
  // need that piece there.
  for (int s = 0; s < 64; s++) setup.rights_mask[s] = 15;
  for (const CastlingRule& rule : setup.rules) {
    setup.rights_mask[rule.king_from] &= ~rule.right;
    setup.rights_mask[rule.rook_from] &= ~rule.right;
  }
  for (int flags = 0; flags < 16; flags++) {
    uint64_t key = CastleKey[flags];
    for (int i = 0; i < 4; i++)
      if (flags & (1 << i)) key ^= CastleRookFileKey[i][FileOf(setup.rules[i].rook_from)];
    setup.keys[flags] = key;
  }
}
