#!/usr/bin/env bash
# Builds a mate-finding suite from games that ended in mate:
#
#   tools/make_mate_suite.sh [-e ENGINE] [-d DEPTH] [-n COUNT] PGN... > SUITE
#
# tools/matepositions takes the positions 8 to 24 plies before each game's
# mating move; ENGINE (default Debian's /usr/games/stockfish, one thread)
# searches each to DEPTH (default 20), and the positions where it proves a
# mate in 5 to 15 moves are kept, as "FEN ; mate N" lines (at most COUNT,
# default 60, spread over the candidates). tools/threads_bench.sh counts how
# many of them an engine solves in a given time.
set -euo pipefail

engine=/usr/games/stockfish
depth=20
count=60
while getopts "e:d:n:" opt; do
  case $opt in
    e) engine=$OPTARG ;;
    d) depth=$OPTARG ;;
    n) count=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { sed -n '3,4p' "$0" >&2; exit 2; }
build=$(cd "$(dirname "$0")/../build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/matepositions" "$@" >"$work/candidates"
"$build/ucibench" --engine "$engine" --opt Threads=1 --opt Hash=64 --fens "$work/candidates" \
  --go "depth $depth" --timeout-ms 120000 | grep '^pos ' >"$work/labels"
# Line k of the labels is candidate k.
paste -d' ' "$work/candidates" "$work/labels" |
  awk '{ for (i = 1; i < NF; i++) if ($i == "score" && $(i + 1) == "mate" && $(i + 2) >= 5 && $(i + 2) <= 15) {
           fen = $1; for (j = 2; j <= 6; j++) fen = fen " " $j; print fen " ; mate " $(i + 2) } }' \
  >"$work/kept"
total=$(wc -l <"$work/kept")
echo "# A mate-finding suite: positions from games that ended in mate, kept"
echo "# where $(basename "$engine") proved a forced mate (depth $depth); \"; mate N\" is"
echo "# its length. Made by tools/make_mate_suite.sh."
awk -v total="$total" -v count="$count" 'total <= count || (NR - 1) % int(total / count) == 0' \
  "$work/kept" | head -n "$count"
