#!/usr/bin/env bash
# What a large Hash costs, beside another engine, in one run:
#
#   tools/hash_timing.sh [-n ROUNDS] [-s "16 256 1024 2048"] [-g "movetime 1000"]
#                        [TARVIK [OTHER]]
#
# For each Hash size, each engine (tarvik, default build/tarvik, and OTHER,
# default /usr/games/stockfish; "none" leaves it out) gets the size, and the
# time until "readyok" is taken; then the go command runs from each position
# of tools/timing_positions.txt, each after "ucinewgame". The engines take
# turns, the first one changing from size to size and round to round, so that
# a change in the machine's load falls on both. Prints every run's summary
# (tools/ucibench), then per engine and size the median over rounds of the
# ready time, the longest go, and the nodes per second, with that rate over
# the engine's rate at the first size.
set -euo pipefail

rounds=1
sizes="16 256 1024 2048"
go="movetime 1000"
while getopts "n:s:g:" opt; do
  case $opt in
    n) rounds=$OPTARG ;;
    s) sizes=$OPTARG ;;
    g) go=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

here=$(cd "$(dirname "$0")" && pwd)
tarvik=${1:-$here/../build/tarvik}
other=${2:-/usr/games/stockfish}
ucibench=$(dirname "$tarvik")/ucibench
positions=$here/timing_positions.txt
[ -x "$ucibench" ] || { echo "no $ucibench: build the tools first" >&2; exit 2; }

engines=(tarvik)
[ "$other" = none ] || engines+=(other)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), go $go"
turn=0
for round in $(seq 1 "$rounds"); do
  for size in $sizes; do
    order=("${engines[@]}")
    if [ $((turn % 2)) = 1 ] && [ ${#engines[@]} = 2 ]; then order=(other tarvik); fi
    turn=$((turn + 1))
    for who in "${order[@]}"; do
      if [ "$who" = tarvik ]; then
        # No book, so that every position is searched.
        cmd=("$ucibench" --engine "$tarvik" --name tarvik --cwd "$work" --opt Book=none)
      else
        cmd=("$ucibench" --engine "$other" --name other --opt Threads=1)
      fi
      line=$("${cmd[@]}" --opt "Hash=$size" --fens "$positions" --go "$go" | grep '^summary')
      echo "round $round hash $size $line"
      echo "$who $size $line" >>"$work/summaries"
    done
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }

echo
printf '%-8s %6s %9s %12s %12s %10s %6s\n' engine hash ready_ms max_wall_ms mean_wall_ms nps ratio
for who in "${engines[@]}"; do
  name=$who
  [ "$who" = other ] && name=$(basename "$other")
  first_nps=""
  for size in $sizes; do
    rows=$(grep "^$who $size " "$work/summaries")
    ready=$(field ready_ms <<<"$rows" | median)
    max_wall=$(field max_wall_ms <<<"$rows" | sort -n | tail -1)
    mean_wall=$(field mean_wall_ms <<<"$rows" | median)
    nps=$(field nps <<<"$rows" | median)
    [ -n "$first_nps" ] || first_nps=$nps
    printf '%-8s %6s %9s %12s %12s %10s %6.2f\n' "$name" "$size" "$ready" "$max_wall" \
      "$mean_wall" "$nps" "$(awk -v a="$nps" -v b="$first_nps" 'BEGIN { print a / b }')"
  done
done
