#!/usr/bin/env bash
# Builds the WebAssembly module (tarvik.js + tarvik.wasm) with Debian's
# Emscripten:
#
#   cmake/build-web.sh [BUILD_DIR]        (default: build-web)
#
# Packs the main book into the module when TARVIK_BIGBOOK names one, or when
# the native build has made build/data/bigbook.wtf. Needs the Debian packages
# emscripten and node-acorn.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-web}
bigbook=${TARVIK_BIGBOOK:-$root/build/data/bigbook.wtf}
[ -f "$bigbook" ] || bigbook=""

# Debian's Emscripten runs its JavaScript tools with Node.js; they find
# Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

mkdir -p "$build_dir"
emcmake cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF \
  -DTARVIK_WEB_BIGBOOK="$bigbook" >"$build_dir/configure.log" 2>&1 ||
  { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target tarvik -j "${TARVIK_JOBS:-4}"
