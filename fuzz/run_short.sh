#!/usr/bin/env bash
# A short fuzz run for CI: builds the libFuzzer targets with clang into the
# given build directory, replays the kept crash inputs, then fuzzes every
# target for a fixed time from its seed corpus in fuzz/corpus/.
#
#   fuzz/run_short.sh BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL]
#
# SECONDS_PER_TARGET defaults to 20 and PARALLEL (targets fuzzed at once) to
# 2, so the eight targets take about 80 s of fuzzing on two cores. The build
# uses CMAKE_BUILD_PARALLEL_LEVEL jobs (default: one a core), and
# TARVIK_WERROR=ON makes its warnings errors. Exits 1 when a target crashes,
# hangs (10 s per input), runs out of memory or hits undefined behaviour; the
# input is then kept in BUILD_DIR/fuzz-artifacts/.
# Exits 0 with a message when clang or its libFuzzer runtime is missing.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL]" >&2
  exit 2
fi
repo="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1" || exit 2
build="$(cd "$1" && pwd)"
seconds="${2:-20}"
parallel="${3:-2}"

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: clang is not installed; the fuzz run is skipped"
  exit 0
fi
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" \
  >/dev/null 2>&1; then
  echo "fuzz: clang cannot build libFuzzer programs (runtime missing); the fuzz run is skipped"
  exit 0
fi

targets=()
for src in "$repo"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

echo "fuzz: building ${targets[*]} in $build"
if ! CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_WERROR="${TARVIK_WERROR:-OFF}" \
  >"$build/fuzz-configure.log" 2>&1; then
  cat "$build/fuzz-configure.log"
  echo "fuzz: configuring failed"
  exit 1
fi
if ! cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1; then
  tail -n 50 "$build/fuzz-build.log"
  echo "fuzz: building failed"
  exit 1
fi

# Which dictionary helps which target.
dict_for() {
  case "$1" in
    fuzz_commands | fuzz_personality | fuzz_fen) echo "$repo/fuzz/commands.dict" ;;
    fuzz_mainbook | fuzz_guidebook | fuzz_feed) echo "$repo/fuzz/books.dict" ;;
    fuzz_config) echo "$repo/fuzz/config.dict" ;;
    *) echo "" ;;
  esac
}

artifacts="$build/fuzz-artifacts"
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$artifacts" "$work"
export TMPDIR="$work"
failed=0

# Every kept crash input must run clean.
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  dir="$repo/fuzz/regressions/$name"
  [ -d "$dir" ] || continue
  files=("$dir"/*)
  [ -e "${files[0]}" ] || continue
  if ! "$build/fuzz/$target" -timeout=10 "${files[@]}" >"$work/$name-replay.log" 2>&1; then
    tail -n 40 "$work/$name-replay.log"
    echo "fuzz: $target fails on a kept input of fuzz/regressions/$name"
    failed=1
  fi
done

# Runs one target for the given time from a copy of its seed corpus; the
# libFuzzer log goes to WORK/NAME.log.
fuzz_one() {
  local target="$1" name="${1#fuzz_}"
  local corpus="$work/$name-corpus"
  mkdir -p "$corpus"
  [ -d "$repo/fuzz/corpus/$name" ] && cp "$repo/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null
  local dict
  dict="$(dict_for "$target")"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=4096
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -n "$dict" ] && args+=(-dict="$dict")
  "$build/fuzz/$target" "${args[@]}" "$corpus" >"$work/$name.log" 2>&1
}

pids=()
names=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}"
    echo "${names[0]} $?" >>"$work/status"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"
  echo "${names[$i]} $?" >>"$work/status"
done

while read -r target status; do
  name="${target#fuzz_}"
  summary="$(grep -aE '^#[0-9]+[[:space:]]+DONE' "$work/$name.log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/$name.log"
    echo "fuzz: $target FAILED (exit $status); inputs kept in $artifacts"
    failed=1
  else
    echo "fuzz: $target ok: ${summary:-no summary}"
  fi
done <"$work/status"

if [ "$failed" -ne 0 ]; then
  echo "fuzz: FAILED"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean"
exit 0
