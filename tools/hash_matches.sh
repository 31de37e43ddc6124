#!/usr/bin/env bash
# Does a large Hash cost games on the clock? Two matches at once, the same in
# all but tarvik's Hash, against one opponent, through fastchess (installed
# by the user; it is not part of this project):
#
#   tools/hash_matches.sh [-f FASTCHESS] [-g GAMES] [-c CONCURRENCY] [-t TC]
#                         [-s "16 2048"] [-o OUTDIR] [OPPONENT]
#
# OPPONENT defaults to /usr/games/glaurung (one thread, Hash 64). tarvik runs
# as a GUI user sets it up: build/tarvik in the data folder, so with its
# books, which also vary the openings. Each match plays GAMES games (default
# 40) at TC (default 60+0.01) with CONCURRENCY games at a time (default 3).
# Prints each match's result lines (score, Elo with its error bar) and the
# number of games lost on time; the PGN files and logs stay in OUTDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fastchess=fastchess
games=40
concurrency=3
tc=60+0.01
sizes="16 2048"
out=""
while getopts "f:g:c:t:s:o:" opt; do
  case $opt in
    f) fastchess=$OPTARG ;;
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) tc=$OPTARG ;;
    s) sizes=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
opponent=${1:-/usr/games/glaurung}
tarvik=$here/../build/tarvik
data=$here/../data
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"
out=$(cd "$out" && pwd)
fastchess=$(command -v "$fastchess" || true)
[ -z "$fastchess" ] || fastchess=$(realpath "$fastchess")
[ -n "$fastchess" ] || { echo "no fastchess: give its path with -f" >&2; exit 2; }
# fastchess writes its config.json into the working directory: the output
# folder, not the caller's.
cd "$out"

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), tc $tc, $games games a match"
for size in $sizes; do
  "$fastchess" -engine cmd="$tarvik" dir="$data" name="tarvik-hash$size" option.Hash="$size" \
    -engine cmd="$opponent" name="$(basename "$opponent")" option.Threads=1 option.Hash=64 \
    -each tc="$tc" proto=uci -rounds $((games / 2)) -games 2 -repeat \
    -concurrency "$concurrency" -recover -pgnout file="$out/hash$size.pgn" \
    >"$out/hash$size.log" 2>&1 &
done
wait
for size in $sizes; do
  echo "== tarvik at Hash $size"
  grep -E "^Results of|^Elo:|^Games:|^Ptnml" "$out/hash$size.log" | tail -4
  losses=$(grep -c 'Termination "time forfeit"' "$out/hash$size.pgn" || true)
  echo "games lost on time: $losses"
done
echo "games and logs: $out"
