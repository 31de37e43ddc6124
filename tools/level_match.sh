#!/usr/bin/env bash
# Measures one strength level against its anchor, through fastchess
# (installed by the user; it is not part of this project):
#
#   tools/level_match.sh [-f FASTCHESS] [-e TARVIK] [-g GAMES] [-c CONCURRENCY]
#                        [-t TC] [-s SETTING] [-a ANCHOR] [-o OUTDIR] LEVEL
#   tools/level_match.sh -r [-o OUTDIR] LEVEL
#
# LEVEL is a Strength value (Elo800 ... Elo2000, GM). Its anchor:
# - Elo1400 to Elo2000: Debian's stockfish (/usr/games/stockfish) with
#   UCI_LimitStrength and UCI_Elo = the level's number;
# - Elo1200, Elo1000, Elo800: the next stronger level (Elo1400, Elo1200,
#   Elo1000), so such a level is placed through a chain;
# - GM (full strength): stockfish at UCI_Elo 2150.
# -a gives another anchor: a number is stockfish at that UCI_Elo, a name
# (Elo1400, GM) is that level of the same tarvik.
#
# tarvik plays as a GUI user sets it up: in normal mode, with the Strength
# option and its default book. The match plays a copy of TARVIK (default
# build/tarvik) and of the data folder, so that a rebuild or an edit meanwhile
# changes nothing; -s SETTING plays the level with `UCI_Elo SETTING` in its
# copied file instead of the shipped value (to retune a level before the file
# is changed). GAMES games (default 300) at TC (default 10+0.1), CONCURRENCY
# at a time (default 3), from tools/calibration_openings.txt in order, each
# line twice with colours swapped.
#
# OUTDIR (default level-LEVEL-TC in the current folder) keeps everything: the
# copies, games.pgn, the log and summary.txt. Run the same command again
# after an interruption and the match goes on where it stopped, with the
# set-up it started with (the other options are then ignored, but for -c,
# which sets the games at a time from there on); once it is
# complete, the command prints the summary again. With -r it only writes
# and prints the summary of the games so far (of a stopped match, or of one
# still being played). The summary has the
# set-up, the result (score, Elo difference with its 95% error, the
# rating it implies on the anchor's scale where the anchor is stockfish),
# how every game ended and the games that did not end by the rules or
# adjudication (time forfeit, illegal move, a crashed or stalled engine).
set -euo pipefail

# The whole script is one function, read before it runs, so that editing the
# file does not disturb a match in progress.
main() {
  here=$(cd "$(dirname "$0")" && pwd)
  fastchess=fastchess
  tarvik=$here/../build/tarvik
  games=300
  concurrency=3
  tc=10+0.1
  setting=""
  new_concurrency=""
  anchor=""
  out=""
  report_only=0
  while getopts "f:e:g:c:t:s:a:o:r" opt; do
    case $opt in
      f) fastchess=$OPTARG ;;
      e) tarvik=$OPTARG ;;
      g) games=$OPTARG ;;
      c) concurrency=$OPTARG; new_concurrency=$OPTARG ;;
      t) tc=$OPTARG ;;
      s) setting=$OPTARG ;;
      a) anchor=$OPTARG ;;
      o) out=$OPTARG ;;
      r) report_only=1 ;;
      *) exit 2 ;;
    esac
  done
  shift $((OPTIND - 1))
  [ $# = 1 ] || { echo "usage: $0 [options] LEVEL" >&2; exit 2; }
  level=$1
  data=$here/../data
  [ -f "$data/personalities/$level.txt" ] || { echo "no level $level" >&2; exit 2; }
  if [ -z "$anchor" ]; then
    case $level in
      Elo1200) anchor=Elo1400 ;;
      Elo1000) anchor=Elo1200 ;;
      Elo800) anchor=Elo1000 ;;
      GM) anchor=2150 ;;
      Elo*) anchor=${level#Elo} ;;
    esac
  fi
  [ -n "$out" ] || out=level-$level-$tc
  if [ $report_only = 1 ]; then
    [ -f "$out/setup.txt" ] || { echo "no match in $out" >&2; exit 2; }
  else
    fastchess=$(command -v "$fastchess" || true)
    [ -z "$fastchess" ] || fastchess=$(realpath "$fastchess")
    [ -n "$fastchess" ] || { echo "no fastchess: give its path with -f" >&2; exit 2; }
  fi
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  match=$out/match

  if [ ! -f "$out/setup.txt" ]; then
    epd_tool=$here/../build/openings_epd
    for program in "$tarvik" "$epd_tool"; do
      [ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
    done
    cp "$tarvik" "$out/tarvik"
    rm -rf "$out/data"
    cp -r "$data" "$out/data"
    file=$out/data/personalities/$level.txt
    if [ -n "$setting" ]; then
      sed -i "s/^setoption name UCI_Elo value .*/setoption name UCI_Elo value $setting/" "$file"
    fi
    "$epd_tool" "$here/calibration_openings.txt" "$out/openings.epd"
    commit=$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)
    if ! git -C "$here/.." diff --quiet HEAD -- src data CMakeLists.txt 2>/dev/null; then commit="$commit (modified)"; fi
    {
      echo "level: $level ($(grep '^setoption' "$file" | sed 's/^setoption name //'))"
      case $anchor in
        [0-9]*) echo "anchor: stockfish UCI_Elo $anchor (UCI_LimitStrength true)" ;;
        *) echo "anchor: level $anchor ($(grep '^setoption' "$out/data/personalities/$anchor.txt" | sed 's/^setoption name //'))" ;;
      esac
      echo "tc: $tc, games: $games, concurrency: $concurrency"
      echo "tarvik: $(basename "$tarvik") of the tree at commit $commit, sha256 $(sha256sum "$out/tarvik" | cut -c1-16)"
      echo "started: $(date -u '+%Y-%m-%d %H:%M UTC'), cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
    } >"$out/setup.txt"
  fi
  grep -q '^level: '"$level"' ' "$out/setup.txt" || { echo "$out holds another level's match" >&2; exit 2; }
  anchor_line=$(grep '^anchor: ' "$out/setup.txt")
  tc=$(sed -n 's/^tc: \([^,]*\),.*/\1/p' "$out/setup.txt")
  games=$(sed -n 's/^tc: .*games: \([0-9]*\),.*/\1/p' "$out/setup.txt")
  concurrency=$(sed -n 's/^tc: .*concurrency: \([0-9]*\)$/\1/p' "$out/setup.txt")

  # fastchess resumes from the last complete pair of games, so a game that
  # ended after it and before an interruption is played again and is in the
  # PGN twice: only the last game of each round and colour counts.
  played() {
    if [ -f "$out/games.pgn" ]; then
      awk '/^\[Round / { r = $2 } /^\[White / { g[r $2] = 1 } END { print length(g) }' "$out/games.pgn"
    else
      echo 0
    fi
  }

  mkdir -p "$match"
  if [ $report_only = 0 ] && [ "$(played)" -lt "$games" ]; then
    engine=(cmd="$out/tarvik" args="--data-dir $out/data" proto=uci)
    case $anchor_line in
      "anchor: stockfish UCI_Elo "*)
        elo=${anchor_line#anchor: stockfish UCI_Elo }
        elo=${elo%% *}
        other=(-engine cmd=/usr/games/stockfish name="stockfish-$elo" proto=uci
          option.UCI_LimitStrength=true option.UCI_Elo="$elo") ;;
      *)
        name=${anchor_line#anchor: level }
        name=${name%% *}
        other=(-engine "${engine[@]}" name="$name" option.Strength="$name") ;;
    esac
    # fastchess writes its config.json (the state it resumes from) into the
    # working directory, every two games and when it stops.
    if [ -f "$match/config.json" ]; then
      if [ -n "$new_concurrency" ]; then
        sed -i "s/\"concurrency\": [0-9]*/\"concurrency\": $new_concurrency/" "$match/config.json"
        sed -i "s/concurrency: [0-9]*$/concurrency: $new_concurrency/" "$out/setup.txt"
      fi
      args=(-config file=config.json)
    else
      args=(-engine "${engine[@]}" name="$level" option.Strength="$level" "${other[@]}"
        -each tc="$tc" -rounds $((games / 2)) -games 2 -repeat
        -openings file="$out/openings.epd" format=epd order=sequential
        -concurrency "$concurrency" -recover -autosaveinterval 2
        -pgnout file="$out/games.pgn")
    fi
    (cd "$match" && "$fastchess" "${args[@]}" >>"$out/fastchess.log" 2>&1) || true
  fi

  n=$(played)
  anchor_elo=""
  case $anchor_line in
    "anchor: stockfish UCI_Elo "*)
      anchor_elo=${anchor_line#anchor: stockfish UCI_Elo }
      anchor_elo=${anchor_elo%% *} ;;
  esac
  {
    cat "$out/setup.txt"
    echo "games played: $n of $games (summary of $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg))"
    echo
    # The score from the level's side, and the Elo difference with its 95%
    # interval from the spread of the game results.
    [ -f "$out/games.pgn" ] && awk -v level="$level" -v anchor="$anchor_elo" '
      /^\[Round / { round = $2 }
      /^\[White / { white = $2 }
      /^\[Black / { black = $2 }
      /^\[Result / {
        gsub(/["\]]/, "", white); gsub(/["\]]/, "", black); r = $2; gsub(/["\]]/, "", r)
        if (r == "1/2-1/2") result[round white] = "d"
        else if ((r == "1-0" && white == level) || (r == "0-1" && black == level)) result[round white] = "w"
        else if (r == "1-0" || r == "0-1") result[round white] = "l"
      }
      function elo(p) { return p <= 0 ? -999 : (p >= 1 ? 999 : -400 * log(1 / p - 1) / log(10)) }
      END {
        for (k in result) {
          if (result[k] == "w") w++
          else if (result[k] == "d") d++
          else l++
        }
        n = w + d + l
        if (n == 0) exit
        s = (w + d / 2) / n
        v = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
        e = 1.96 * sqrt(v / n)
        lo = elo(s - e); hi = elo(s + e)
        printf "%s: %d games, +%d =%d -%d, score %.1f%%, Elo %+.0f +- %.0f (95%%: %+.0f to %+.0f)\n",
          level, n, w, d, l, 100 * s, elo(s), (hi - lo) / 2, lo, hi
        if (anchor != "")
          printf "rating on stockfish'"'"'s scale: about %.0f +- %.0f\n", anchor + elo(s), (hi - lo) / 2
      }' "$out/games.pgn"
    echo
    echo "how the games ended:"
    sed -n 's/^Finished game .*{\(.*\)}$/\1/p' "$out/fastchess.log" | sort | uniq -c
    echo "games not ended by the rules or adjudication: $( ([ -f "$out/games.pgn" ] &&
      grep -h '^\[Termination' "$out/games.pgn") | grep -v -c -E '"(normal|adjudication)"' || true)"
    grep -i -E "illegal|crash|disconnect|timeout|stall|not respond" "$out/fastchess.log" | sort | uniq -c | head -20 || true
  } >"$out/summary.txt"
  cat "$out/summary.txt"
}

main "$@"
