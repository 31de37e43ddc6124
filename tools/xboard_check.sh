#!/usr/bin/env bash
# Several analysis lines in a real GUI: xboard (through polyglot) on a
# virtual display, in analysis mode with MultiPV 3, for SECONDS seconds
# (default 15). Needs Debian's xboard, polyglot, xvfb, xdotool and
# imagemagick. Prints what xboard received (lines of thinking output per
# depth, status lines) and leaves its log and a screenshot in OUTDIR:
#
#   tools/xboard_check.sh [-s SECONDS] [-o OUTDIR] [TARVIK]
set -euo pipefail

seconds=15
out=""
while getopts "s:o:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here=$(cd "$(dirname "$0")" && pwd)
tarvik=$(realpath "${1:-$here/../build/tarvik}")
[ -n "$out" ] || out=$(mktemp -d)
mkdir -p "$out"
out=$(cd "$out" && pwd)
export PATH=$PATH:/usr/games
for program in xboard polyglot Xvfb xdotool import; do
  command -v "$program" >/dev/null || { echo "no $program installed" >&2; exit 2; }
done

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1400x1000x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xboard $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 2
(cd "$out" && exec xboard -fUCI -fcp "$tarvik" -fd "$out" -firstOptions "MultiPV=3" \
  -debug -nameOfDebugFile "$out/xboard.debug" -engineOutputUp true -showThinking true \
  -settingsFile "$out/xboardrc" -saveSettingsOnExit false >"$out/xboard.out" 2>&1) &
xboard=$!
window=""
for _ in $(seq 50); do
  window=$(xdotool search --name 'xboard: ' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "xboard did not open its window" >&2; exit 1; }
sleep 2
xdotool key --window "$window" ctrl+a 2>/dev/null  # Analysis Mode
sleep "$seconds"
import -window root "$out/screen.png"

log=$out/xboard.debug
echo "MultiPV offered: $(grep -c 'feature option="MultiPV' "$log"), set: $(grep -c 'option MultiPV=3' "$log")"
echo "thinking lines per depth (depth: lines):"
grep -E '^[0-9]+ <first : [0-9]+ [-+]?[0-9]+ [0-9]+ [0-9]+ ' "$log" |
  awk '{ n[$4]++ } END { for (d in n) printf "  %s: %d\n", d, n[d] }' | sort -n -k1
echo "status lines (depth, move number, root move): $(grep -c 'stat01:' "$log")"
grep 'stat01:' "$log" | tail -1
echo "log and screenshot: $out"
