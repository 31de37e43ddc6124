#!/usr/bin/env bash
# The Chess960 perft reference table, from another engine (Debian's Stockfish
# by default), or a check of an engine's counts against the table:
#
#   tools/chess960_perft.sh [-e ENGINE] [-d DEPTH] [-o TABLE]
#   tools/chess960_perft.sh -c [-e ENGINE] [-o TABLE]
#
# The first form writes TABLE (default tests/board/chess960_perft.txt) with
# the count of all 960 start positions (from the chess960_starts tool in
# BUILD, default build/) at DEPTH (default 4) and of every position of
# tools/chess960_tricky.txt at its own depth, one "FEN;DEPTH;NODES" a line.
# The engine is driven as an interface would: "setoption name UCI_Chess960
# value true", then "position fen ..." and "go perft N" for each position,
# and the "Nodes searched: N" line of each is read.
#
# With -c, ENGINE (default build/tarvik) is driven the same way on every line
# of TABLE and each count compared; exit status 1 when one differs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
engine=""
depth=4
table="$root/tests/board/chess960_perft.txt"
build="$root/build"
check=0
while getopts "e:d:o:b:c" opt; do
  case $opt in
    e) engine=$OPTARG ;;
    d) depth=$OPTARG ;;
    o) table=$OPTARG ;;
    b) build=$OPTARG ;;
    c) check=1 ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
  esac
done
if [ -z "$engine" ]; then
  if [ "$check" = 1 ]; then engine="$build/tarvik"; else engine=/usr/games/stockfish; fi
fi

# Reads "FEN;DEPTH" lines and prints "FEN;DEPTH;NODES" lines, one engine
# session for all of them.
count_all() {
  local cases
  cases=$(cat)
  local counts
  counts=$(
    {
      echo "setoption name UCI_Chess960 value true"
      while IFS=';' read -r fen d; do
        echo "position fen $fen"
        echo "go perft $d"
      done <<<"$cases"
      echo "quit"
    } | "$engine" 2>/dev/null | sed -n 's/^Nodes searched: *\([0-9]*\).*/\1/p'
  ) || true  # (a missing count shows as an empty field)
  paste -d';' <(echo "$cases") <(echo "$counts")
}

if [ "$check" = 1 ]; then
  got=$(cut -d';' -f1,2 "$table" | count_all)
  if diff <(cat "$table") <(echo "$got") >/dev/null; then
    echo "all $(wc -l <"$table") counts equal"
    exit 0
  fi
  echo "counts that differ (< table, > $engine):"
  diff <(cat "$table") <(echo "$got") || true
  exit 1
fi

{
  "$build/chess960_starts" | sed "s/\$/;$depth/"
  grep -v '^#' "$here/chess960_tricky.txt" | sed 's/ *; */;/'
} | count_all >"$table.new"
if grep -q ';$' "$table.new"; then
  echo "the engine gave no count for some positions" >&2
  exit 1
fi
mv "$table.new" "$table"
echo "wrote $(wc -l <"$table") counts to $table"
