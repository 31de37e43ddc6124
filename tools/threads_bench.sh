#!/usr/bin/env bash
# How the search scales with threads, beside other engines, in one run:
#
#   tools/threads_bench.sh [-t "1 2 4 8"] [-m MOVETIME_MS] [-d DEPTH] [-H HASH_MB]
#                          [-s SUITE_MS] [TARVIK [OTHER...]]
#
# For each engine (tarvik, default build/tarvik, then OTHER..., default
# Debian's /usr/games/stockfish and /usr/games/ethereal-chess where present)
# and each thread count, with Hash 64 for all:
#   - nodes per second: "go movetime MOVETIME_MS" (default 1000) from each
#     position of tools/timing_positions.txt;
#   - for tarvik, time to depth: "go depth DEPTH" (default 14) from each
#     position, the total wall time;
#   - for tarvik, the mate-finding suite tools/mate_suite.txt at 1 and 4
#     threads: how many it solves with "go movetime SUITE_MS" (default 200).
# The runs take turns engine by engine within each thread count, so that a
# change in the machine's load falls on all. Prints a table: nodes per
# second over all the positions, and the ratio to the engine's one-thread
# rate as the geometric mean of the positions' own ratios; then tarvik's
# time to the depth at each thread count. The rates are each engine's count
# over its own reported time (see ucibench).
set -euo pipefail

threads="1 2 4 8"
movetime=1000
depth=14
hash=64
suite_ms=200
while getopts "t:m:d:H:s:" opt; do
  case $opt in
    t) threads=$OPTARG ;;
    m) movetime=$OPTARG ;;
    d) depth=$OPTARG ;;
    H) hash=$OPTARG ;;
    s) suite_ms=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

here=$(cd "$(dirname "$0")" && pwd)
tarvik=${1:-$here/../build/tarvik}
shift || true
others=("$@")
if [ ${#others[@]} = 0 ]; then
  for e in /usr/games/stockfish /usr/games/ethereal-chess; do
    [ -x "$e" ] && others+=("$e")
  done
fi
ucibench=$(dirname "$tarvik")/ucibench
positions=$here/timing_positions.txt
[ -x "$ucibench" ] || { echo "no $ucibench: build the tools first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'; }

run() {  # engine-path name threads go...
  local path=$1 name=$2 n=$3 fens=${FENS:-$positions}
  shift 3
  local extra=()
  [ "$name" = tarvik ] && extra=(--cwd "$work" --opt Book=none)
  "$ucibench" --engine "$path" --name "$name" "${extra[@]}" --opt "Threads=$n" \
    --opt "Hash=$hash" --fens "$fens" --go "$*" >"$work/out"
  grep '^summary' "$work/out"
}

# The geometric mean over the positions of the engine's rate at n threads
# over its rate at one: each position weighs the same, whatever its own rate
# and however soon the engine ends its search there (a mate found early ends
# some searches before the movetime, and sooner with more threads).
ratio() {  # name threads
  paste "$work/$1.1.nps" "$work/$1.$2.nps" |
    awk '$1 > 0 && $2 > 0 { s += log($2 / $1); n++ } END { printf "%.2f", n ? exp(s / n) : 0 }'
}

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), Hash $hash"
declare -A rate
names=(tarvik)
for e in "${others[@]}"; do names+=("$(basename "$e")"); done
for n in $threads; do
  i=0
  for name in "${names[@]}"; do
    path=$tarvik
    [ $i -gt 0 ] && path=${others[$((i - 1))]}
    line=$(run "$path" "$name" "$n" movetime "$movetime")
    rate[$name,$n]=$(field nps <<<"$line")
    # The run's per-position rates, for the ratios.
    grep '^pos' "$work/out" | field nps >"$work/$name.$n.nps"
    echo "threads $n $line"
    i=$((i + 1))
  done
  line=$(run "$tarvik" tarvik "$n" depth "$depth")
  total=$(($(field mean_wall_ms <<<"$line") * $(field positions <<<"$line")))
  rate[depth,$n]=$total
  echo "threads $n depth $depth $line"
done

for n in 1 4; do
  line=$(FENS=$here/mate_suite.txt run "$tarvik" tarvik "$n" movetime "$suite_ms")
  rate[suite,$n]=$(sed -n 's/.* solved \([0-9]* of [0-9]*\).*/\1/p' <<<"$line")
  echo "threads $n mate suite $line"
done

echo
printf '%-16s' engine
for n in $threads; do printf '%14s' "T$n nps"; done
for n in $threads; do printf '%8s' "T$n/T1"; done
echo
for name in "${names[@]}"; do
  printf '%-16s' "$name"
  for n in $threads; do printf '%14s' "${rate[$name,$n]}"; done
  for n in $threads; do printf '%8s' "$(ratio "$name" "$n")"; done
  echo
done
printf '\ntarvik, time to depth %s over the positions (ms):' "$depth"
for n in $threads; do printf '  T%s %s' "$n" "${rate[depth,$n]}"; done
echo
printf 'tarvik, mate suite at %s ms a position: T1 solved %s, T4 solved %s\n' "$suite_ms" \
  "${rate[suite,1]}" "${rate[suite,4]}"
