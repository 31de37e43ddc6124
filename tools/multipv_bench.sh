#!/usr/bin/env bash
# What showing three lines costs, beside other engines, in one run:
#
#   tools/multipv_bench.sh [-d "10 12 14"] [-k 3] [-H HASH_MB] [TARVIK [OTHER...]]
#
# For each engine (tarvik, default build/tarvik, then OTHER..., default
# Debian's /usr/games/stockfish and /usr/games/ethereal-chess where present)
# and each depth, "go depth D" from each position of
# tools/multipv_positions.txt at MultiPV 1 and at MultiPV K (default 3), one
# thread, Hash 64 (cleared for every position), the two runs taking turns.
# Prints, per engine and depth, the geometric mean over the positions of the
# node ratio (MultiPV K nodes over MultiPV 1 nodes) and the ratio of the
# total times. tarvik's one-thread node counts are exact, so its ratios are
# fixed figures; the peers' depths mean other trees, so their ratios are
# context.
set -euo pipefail

depths="10 12 14"
k=3
hash=64
while getopts "d:k:H:" opt; do
  case $opt in
    d) depths=$OPTARG ;;
    k) k=$OPTARG ;;
    H) hash=$OPTARG ;;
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
searchnodes=$(dirname "$tarvik")/searchnodes
positions=$here/multipv_positions.txt
for tool in "$ucibench" "$searchnodes"; do
  [ -x "$tool" ] || { echo "no $tool: build the tools first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "pos N ... nodes X ... ms Y" lines into a file. tarvik's counts
# come from searchnodes (the same search in-process, counted to its end);
# the other engines' from ucibench, as the nodes of their last info line,
# which they print at the end of every iteration.
run() {  # engine-path name multipv depth
  local path=$1 name=$2 lines=$3 depth=$4
  if [ "$name" = tarvik ]; then
    (cd "$work" && "$searchnodes" --fens "$positions" --depth "$depth" --multipv "$lines" \
      --hash "$hash") >"$work/$name.$lines.$depth"
  else
    "$ucibench" --engine "$path" --name "$name" --opt Threads=1 --opt "Hash=$hash" \
      --opt "MultiPV=$lines" --fens "$positions" --go "depth $depth" --timeout-ms 600000 \
      >"$work/$name.$lines.$depth"
  fi
}

# Geometric mean of the per-position node ratios, and the total time ratio.
ratios() {
  awk '
    FNR == 1 { file++ }
    /^pos / {
      for (i = 1; i < NF; i++) {
        if ($i == "nodes") nodes[file, $2] = $(i + 1)
        if ($i == "wall_ms" || $i == "ms") ms[file] += $(i + 1)
      }
    }
    END {
      n = 0; sum = 0
      for (key in nodes) {
        split(key, part, SUBSEP)
        if (part[1] != 1 || nodes[2, part[2]] == "" || nodes[1, part[2]] == 0) continue
        sum += log(nodes[2, part[2]] / nodes[1, part[2]]); n++
      }
      printf "positions %d  nodes x%.2f (geometric mean)  time x%.2f", n, exp(sum / n), \
        ms[2] / (ms[1] > 0 ? ms[1] : 1)
    }' "$1" "$2"
}

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), Hash $hash, one thread," \
  "MultiPV $k against 1, $(grep -vc '^#' "$positions") positions"
names=(tarvik)
paths=("$tarvik")
for e in "${others[@]}"; do
  names+=("$(basename "$e")")
  paths+=("$e")
done
for depth in $depths; do
  for i in "${!names[@]}"; do
    run "${paths[$i]}" "${names[$i]}" 1 "$depth"
    run "${paths[$i]}" "${names[$i]}" "$k" "$depth"
    printf '%-16s depth %-3s %s\n' "${names[$i]}" "$depth" \
      "$(ratios "$work/${names[$i]}.1.$depth" "$work/${names[$i]}.$k.$depth")"
  done
done
