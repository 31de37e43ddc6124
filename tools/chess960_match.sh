#!/usr/bin/env bash
# A Chess960 match through fastchess (installed by the user; it is not part
# of this project):
#
#   tools/chess960_match.sh [-f FASTCHESS] [-g GAMES] [-c CONCURRENCY]
#                           [-t TC] [-o OUTDIR] [OPPONENT]
#
# tarvik (build/tarvik, a copy of it, outside its data folder so without
# books) against OPPONENT (default Debian's /usr/games/glaurung, on one
# thread), both with UCI_Chess960 on (fastchess's -variant fischerandom) and
# Hash 64, from the 960 start positions of the chess960_starts tool in
# random order, each played twice with colours swapped. GAMES games (default 200) at TC
# (default 5+0.05), CONCURRENCY at a time (default 2).
#
# Prints the result lines (score, Elo with its error bar), the games that did
# not end by the rules or adjudication (time forfeit, illegal move, a crashed
# or stalled engine), and how many games had a castling move; the PGN file
# and the log stay in OUTDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fastchess=fastchess
games=200
concurrency=2
tc=5+0.05
out=""
while getopts "f:g:c:t:o:" opt; do
  case $opt in
    f) fastchess=$OPTARG ;;
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) tc=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,18p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
other=${1:-/usr/games/glaurung}
tarvik=$here/../build/tarvik
starts_tool=$here/../build/chess960_starts
for program in "$tarvik" "$starts_tool"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
done
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"
out=$(cd "$out" && pwd)
fastchess=$(command -v "$fastchess" || true)
[ -z "$fastchess" ] || fastchess=$(realpath "$fastchess")
[ -n "$fastchess" ] || { echo "no fastchess: give its path with -f" >&2; exit 2; }
# EPD: the four fields of each start position.
"$starts_tool" | cut -d' ' -f1-4 >"$out/chess960.epd"
# A copy, so that a rebuild meanwhile does not change the engine mid-match.
cp "$tarvik" "$out/tarvik"

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), tc $tc, $games games"
# fastchess writes its config.json into the working directory.
mkdir -p "$out/match"
(cd "$out/match" && "$fastchess" -variant fischerandom \
  -engine cmd="$out/tarvik" name=tarvik \
  -engine cmd="$other" name="$(basename "$other")" option.Threads=1 \
  -each tc="$tc" proto=uci option.Hash=64 -rounds $((games / 2)) -games 2 -repeat \
  -openings file="$out/chess960.epd" format=epd order=random \
  -concurrency "$concurrency" -recover -pgnout file="$out/chess960.pgn" \
  >"$out/chess960.log" 2>&1)
grep -E "^Results of|^Elo:|^Games:|^Ptnml" "$out/chess960.log" | tail -4
faults=$(grep -h '^\[Termination' "$out/chess960.pgn" | grep -v -c -E '"(normal|adjudication)"' || true)
echo "games not ended by the rules or adjudication: $faults"
grep -h '^\[Termination' "$out/chess960.pgn" | sort | uniq -c
# SAN castling in the move text (O-O or O-O-O), by game.
castled=$(awk '/^\[Event/{if (c) n++; c=0} /O-O/{c=1} END{if (c) n++; print n+0}' "$out/chess960.pgn")
echo "games with a castling move: $castled"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg); games and log: $out"
