#!/usr/bin/env bash
# What more threads are worth in games, beside another engine's own gain,
# through fastchess (installed by the user; it is not part of this project):
#
#   tools/threads_matches.sh [-f FASTCHESS] [-g GAMES] [-c CONCURRENCY]
#                            [-t TC] [-n THREADS] [-o OUTDIR] [ANCHOR]
#   tools/threads_matches.sh -k [-f FASTCHESS] [-g GAMES] [-c CONCURRENCY]
#                            [-t TC] [-n THREADS] [-o OUTDIR] [OPPONENT]
#
# The first form plays two matches at once: tarvik at THREADS threads
# (default 4) against tarvik at one, and the anchor engine (default Debian's
# /usr/games/ethereal-chess) at THREADS against itself at one. Both start
# from the same openings (tools/calibration_openings.txt, each line played
# twice with colours swapped), with Hash 64 for every engine and no book
# (tarvik runs outside its data folder). GAMES games a match (default 300)
# at TC (default 5+0.05), CONCURRENCY games at a time in each match
# (default 1; keep the games at once times THREADS + 1 within the cores).
#
# With -k, a soak: tarvik at THREADS threads against OPPONENT (default
# /usr/games/glaurung) at one, GAMES games (default 1000) at TC (default
# 2+0.02).
#
# Prints each match's result lines (score, Elo with its error bar) and the
# games that did not end by the rules or adjudication (time forfeit, illegal
# move, a crashed or stalled engine); the PGN files and logs stay in OUTDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fastchess=fastchess
games=""
concurrency=1
tc=""
threads=4
out=""
soak=0
while getopts "f:g:c:t:n:o:k" opt; do
  case $opt in
    f) fastchess=$OPTARG ;;
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) tc=$OPTARG ;;
    n) threads=$OPTARG ;;
    o) out=$OPTARG ;;
    k) soak=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $soak = 1 ]; then
  other=${1:-/usr/games/glaurung}
  games=${games:-1000}
  tc=${tc:-2+0.02}
else
  other=${1:-/usr/games/ethereal-chess}
  games=${games:-300}
  tc=${tc:-5+0.05}
fi
tarvik=$here/../build/tarvik
epd_tool=$here/../build/openings_epd
for program in "$tarvik" "$epd_tool"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
done
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"
out=$(cd "$out" && pwd)
fastchess=$(command -v "$fastchess" || true)
[ -z "$fastchess" ] || fastchess=$(realpath "$fastchess")
[ -n "$fastchess" ] || { echo "no fastchess: give its path with -f" >&2; exit 2; }
"$epd_tool" "$here/calibration_openings.txt" "$out/openings.epd"
# The matches play a copy, so that a rebuild meanwhile does not change the
# engine in the middle of them.
# (Not named "tarvik": that is the folder of tarvik's own match.)
cp "$tarvik" "$out/tarvik-engine"
tarvik=$out/tarvik-engine
# fastchess writes its config.json into the working directory, so each match
# runs in a folder of its own (which also keeps tarvik away from its books).
match() {
  local name=$1
  shift
  mkdir -p "$out/$name"
  (cd "$out/$name" && "$fastchess" "$@" \
    -each tc="$tc" proto=uci option.Hash=64 -rounds $((games / 2)) -games 2 -repeat \
    -openings file="$out/openings.epd" format=epd order=sequential \
    -concurrency "$concurrency" -recover -pgnout file="$out/$name.pgn" \
    >"$out/$name.log" 2>&1)
}
report() {
  local name=$1
  echo "== $name"
  grep -E "^Results of|^Elo:|^Games:|^Ptnml" "$out/$name.log" | tail -4
  local faults
  faults=$(grep -h '^\[Termination' "$out/$name.pgn" | grep -v -c -E '"(normal|adjudication)"' || true)
  echo "games not ended by the rules or adjudication: $faults"
  grep -h '^\[Termination' "$out/$name.pgn" | sort | uniq -c
}

echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), tc $tc, $games games a match"
if [ $soak = 1 ]; then
  match soak -engine cmd="$tarvik" name="tarvik-t$threads" option.Threads="$threads" \
    -engine cmd="$other" name="$(basename "$other")" option.Threads=1
  report soak
else
  anchor=$(basename "$other")
  match tarvik -engine cmd="$tarvik" name="tarvik-t$threads" option.Threads="$threads" \
    -engine cmd="$tarvik" name=tarvik-t1 option.Threads=1 &
  match "$anchor" -engine cmd="$other" name="$anchor-t$threads" option.Threads="$threads" \
    -engine cmd="$other" name="$anchor-t1" option.Threads=1 &
  wait
  report tarvik
  report "$anchor"
fi
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg); games and logs: $out"
