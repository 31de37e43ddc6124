#!/bin/bash
# Plays every style against the default style Tarvik (and Tarvik against
# itself, the reference), then prints the style statistics of stylestats.
#
#   tools/style_matches.sh [OUTDIR]          (default runs/styles)
#
# Run from the top of the repository after building (build/tarvik,
# build/gamerunner, build/stylestats). Settings come from the environment:
#   STYLES       styles to measure besides Tarvik (default "aggressive solid positional")
#   GAMES        games a match (200), TIME and INC in ms (6000 and 60)
#   CONCURRENCY  games at once (4)
#   OPENINGS     opening lines (tools/calibration_openings.txt)
#   REFERENCE_RUNS  matches of Tarvik against itself (3), pooled into one
#                reference: the reference is compared with every style, so
#                its own chance error should be the smaller one
# Both engines run at full strength in OUTDIR/cal, a folder holding copies of
# data/tarvik.ini and data/personalities/ only, so neither plays from a book.
# A match whose PGN is already in OUTDIR is not played again (delete the file
# to replay it), so the statistics can be rerun alone. Writes OUTDIR/NAME.pgn,
# OUTDIR/NAME.log (the runner's report: score, faults, late moves; for the
# reference OUTDIR/Tarvik.runK.pgn and .log, and OUTDIR/Tarvik.pgn holding
# them all) and OUTDIR/styles.md (the tables, in Markdown).
set -eu
out=${1:-runs/styles}
styles=${STYLES:-aggressive solid positional}
games=${GAMES:-200}
time_ms=${TIME:-6000}
inc_ms=${INC:-60}
concurrency=${CONCURRENCY:-4}
openings=${OPENINGS:-tools/calibration_openings.txt}
reference_runs=${REFERENCE_RUNS:-3}
if ! [[ "$reference_runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "style_matches.sh: REFERENCE_RUNS must be a whole number of 1 or more" >&2
  exit 2
fi

for program in build/tarvik build/gamerunner build/stylestats; do
  if [ ! -x "$program" ]; then
    echo "style_matches.sh: $program is missing; build first" >&2
    exit 2
  fi
done
mkdir -p "$out/cal"
cp data/tarvik.ini "$out/cal/"
rm -rf "$out/cal/personalities"
cp -r data/personalities "$out/cal/"

# play STYLE FILE: one match of the style against Tarvik into FILE.pgn and
# FILE.log, unless FILE.pgn is there already.
play() {
  local style=$1 file=$2
  if [ ! -s "$file.pgn" ]; then
    echo "playing $style against Tarvik: $games games at $time_ms+$inc_ms ms" >&2
    local status=0
    ./build/gamerunner --engine1 build/tarvik --cwd1 "$out/cal" --name1 "$style" \
      --engine1-opt "Style=$style" --engine2 build/tarvik --cwd2 "$out/cal" --name2 base \
      --engine2-opt Style=Tarvik --games "$games" --time "$time_ms" --inc "$inc_ms" \
      --concurrency "$concurrency" --openings "$openings" --pgn "$file.pgn.part" \
      > "$file.log" || status=$?
    if [ "$status" -eq 2 ]; then
      echo "style_matches.sh: the $style match was interrupted or misconfigured" >&2
      exit 2
    fi
    mv "$file.pgn.part" "$file.pgn"
  fi
  grep -E '^(Games|Elo difference|Faults|late moves)' "$file.log" | sed "s/^/$style: /" >&2
}

# The reference: Tarvik against itself, REFERENCE_RUNS matches in one file.
reference="$out/Tarvik.pgn"
if [ ! -s "$reference" ]; then
  runs=()
  for run in $(seq 1 "$reference_runs"); do
    play Tarvik "$out/Tarvik.run$run"
    runs+=("$out/Tarvik.run$run.pgn")
  done
  cat "${runs[@]}" > "$reference.part"
  mv "$reference.part" "$reference"
fi
pairs=(Tarvik "$reference")
for style in $styles; do
  play "$style" "$out/$style"
  pairs+=("$style" "$out/$style.pgn")
done
./build/stylestats --markdown "${pairs[@]}" | tee "$out/styles.md"
