#!/usr/bin/env bash
# Side-by-side speed of two chess programs on one pinned core.
#
#   tools/speed_compare.sh [-n ROUNDS] [-c CPU] TEST KIND_A:PROGRAM_A KIND_B:PROGRAM_B
#
# TEST is one of
#   bench            tarvik: "bench" (depth 9); stockfish: "bench 16 1 13"
#   perft-start [D]  perft from the start position (default depth 6)
#   perft-kiwi [D]   perft from the "kiwipete" position (default depth 5)
# and KIND is "tarvik" or "stockfish" (Debian's /usr/games/stockfish), e.g.
#
#   tools/speed_compare.sh -n 9 bench tarvik:build/tarvik stockfish:/usr/games/stockfish
#   tools/speed_compare.sh perft-start 6 tarvik:build/tarvik tarvik:build-pgo/tarvik
#
# The two programs run alternately (A B, then B A, ...) on the same core, so
# that a change in the machine's load falls on both alike. Every run's node
# count must equal the first run's of the same program (the signature);
# otherwise the script stops with status 1. It prints each run, then the
# median nodes per second of each program and their ratio A/B.
#
# Nodes per second exclude each program's start-up: bench figures are the
# programs' own; tarvik's perft reports its own time, and stockfish's perft
# is timed from the answer of a one-ply perft run just before it in the same
# process to the answer of the real one.
set -euo pipefail

rounds=7
cpu=0
while getopts "n:c:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    c) cpu=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

usage() {
  sed -n '2,12p' "$0" >&2
  exit 2
}
[ $# -ge 3 ] || usage
test_name=$1
shift
depth=""
if [[ $1 =~ ^[0-9]+$ ]]; then
  depth=$1
  shift
fi
[ $# -eq 2 ] || usage

START_FEN="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWI_FEN="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
case $test_name in
  bench) ;;
  perft-start) fen=$START_FEN depth=${depth:-6} ;;
  perft-kiwi) fen=$KIWI_FEN depth=${depth:-5} ;;
  *) usage ;;
esac

# run KIND PROGRAM: prints the node count and, for bench, the nodes per
# second, for perft the seconds.
run() {
  local kind=$1 program=$2 out
  case "$kind:$test_name:test" in
    tarvik:bench:test)
      out=$(taskset -c "$cpu" "$program" bench 2>&1)
      echo "$(sed -n 's/^Nodes searched: //p' <<<"$out") $(sed -n 's/^Nodes\/second: //p' <<<"$out")"
      ;;
    stockfish:bench:test)
      out=$(taskset -c "$cpu" "$program" bench 16 1 13 2>&1)
      echo "$(sed -n 's/^Nodes searched *: //p' <<<"$out") $(sed -n 's/^Nodes\/second *: //p' <<<"$out")"
      ;;
    tarvik:perft-*:test)
      # shellcheck disable=SC2086
      out=$(taskset -c "$cpu" "$program" perft "$depth" $fen 2>&1)
      echo "$(sed -n 's/^Nodes searched: //p' <<<"$out")" \
        "$(sed -n 's/^Time: \([0-9.]*\) s.*/\1/p' <<<"$out")"
      ;;
    stockfish:perft-*:test)
      out=$(printf 'position fen %s\ngo perft 1\ngo perft %s\nquit\n' "$fen" "$depth" |
        taskset -c "$cpu" "$program" 2>/dev/null |
        while IFS= read -r line; do
          case $line in "Nodes searched"*) echo "$EPOCHREALTIME $line" ;; esac
        done)
      awk 'NR == 1 {t = $1} NR == 2 {print $4, $1 - t}' <<<"$out"
      ;;
    *)
      echo "unknown program kind: $kind" >&2
      exit 2
      ;;
  esac
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

kinds=("${1%%:*}" "${2%%:*}")
programs=("${1#*:}" "${2#*:}")
declare -a signature=("" "")
declare -a rates_a rates_b

for ((r = 1; r <= rounds; r++)); do
  order=(0 1)
  [ $((r % 2)) -eq 0 ] && order=(1 0)
  for i in "${order[@]}"; do
    read -r nodes figure < <(run "${kinds[$i]}" "${programs[$i]}")
    if [ -z "${signature[$i]}" ]; then
      signature[$i]=$nodes
    elif [ "$nodes" != "${signature[$i]}" ]; then
      echo "round $r: ${programs[$i]} searched $nodes nodes, not ${signature[$i]}" >&2
      exit 1
    fi
    if [ "$test_name" = bench ]; then
      rate=$figure
      printf 'round %d  %-40s %12s nodes %12s nps\n' "$r" "${programs[$i]}" "$nodes" "$rate"
    else
      rate=$(awk -v n="$nodes" -v t="$figure" 'BEGIN {print int(n / t)}')
      printf 'round %d  %-40s %12s nodes %8.3f s %12s nps\n' "$r" "${programs[$i]}" "$nodes" \
        "$figure" "$rate"
    fi
    if [ "$i" -eq 0 ]; then rates_a+=("$rate"); else rates_b+=("$rate"); fi
  done
done

med_a=$(printf '%s\n' "${rates_a[@]}" | median)
med_b=$(printf '%s\n' "${rates_b[@]}" | median)
echo
echo "$test_name${depth:+ depth $depth}, $rounds rounds on CPU $cpu"
printf 'A %-40s signature %s, median %s nodes/s\n' "${programs[0]}" "${signature[0]}" "$med_a"
printf 'B %-40s signature %s, median %s nodes/s\n' "${programs[1]}" "${signature[1]}" "$med_b"
awk -v a="$med_a" -v b="$med_b" 'BEGIN {printf "ratio A/B %.3f\n", a / b}'
