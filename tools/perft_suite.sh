#!/usr/bin/env bash
# Deep perft counts of the standard positions, with the time each takes.
# Usage: tools/perft_suite.sh [path/to/tarvik]
set -u
engine=${1:-build/tarvik}
fail=0
while IFS='|' read -r fen depth expected; do
  [ -z "$fen" ] && continue
  start=$(date +%s.%N)
  got=$("$engine" perft "$depth" $fen 2>/dev/null | sed -n 's/^Nodes searched: //p')
  end=$(date +%s.%N)
  secs=$(echo "$end - $start" | bc)
  nps=$(echo "$got / $secs" | bc)
  status=ok
  [ "$got" = "$expected" ] || { status=FAIL; fail=1; }
  printf '%-4s depth %d %12s nodes %7.2f s %10s nps  %s\n' "$status" "$depth" "$got" "$secs" "$nps" "$fen"
done <<'LIST'
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -|6|119060324
r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -|5|193690690
8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -|7|178633661
r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292
rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5|89941194
r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|5|164075551
LIST
exit $fail
