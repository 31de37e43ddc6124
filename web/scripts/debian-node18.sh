#!/usr/bin/env bash
# Builds and tests the page with Debian 12's own Node.js 18 on a machine
# whose installed Node.js is newer, without touching that one:
#
#   web/scripts/debian-node18.sh [DIR]        (default: /tmp/tarvik-node18)
#
# Debian's nodejs 18.20.4 and libnode108, and the two JavaScript packages
# it loads from /usr/share/nodejs at start (node-cjs-module-lexer,
# node-undici), are fetched with apt-get download and unpacked into DIR.
# The run happens in a private mount namespace (unshare, as root), where a
# copy of /usr/share/nodejs with those two added is mounted over the
# machine's own; DIR/bin/node comes first on PATH. npm: Debian's npm 9.2
# needs some 300 node-* packages, so the check uses npm 10.9.2 (the last
# npm for Node.js 18) from the registry, in DIR/npm.
#
# Then, in web/: npm ci, npm run build (with TARVIK_WASM_DIR, default
# ../build-web) and npm test.
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-/tmp/tarvik-node18}
version=18.20.4+dfsg-1~deb12u3
mkdir -p "$dir/debs" "$dir/root" "$dir/bin"
if [ ! -x "$dir/root/usr/bin/node" ]; then
  (cd "$dir/debs" && apt-get download "nodejs=$version" "libnode108=$version" node-cjs-module-lexer node-undici)
  for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir/root"; done
fi
if [ ! -d "$dir/share" ]; then
  cp -a /usr/share/nodejs "$dir/share"
  cp -a "$dir/root/usr/share/nodejs/." "$dir/share/"
fi
cat >"$dir/bin/node" <<WRAP
#!/bin/sh
LD_LIBRARY_PATH=$dir/root/usr/lib/x86_64-linux-gnu\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH} exec $dir/root/usr/bin/node "\$@"
WRAP
chmod +x "$dir/bin/node"
if [ ! -f "$dir/npm/node_modules/npm/bin/npm-cli.js" ]; then
  npm install --prefix "$dir/npm" --no-audit --no-fund npm@10.9.2
fi
cat >"$dir/bin/npm" <<WRAP
#!/bin/sh
exec $dir/bin/node $dir/npm/node_modules/npm/bin/npm-cli.js "\$@"
WRAP
chmod +x "$dir/bin/npm"
export TARVIK_WASM_DIR=${TARVIK_WASM_DIR:-../build-web}
exec unshare -m bash -c "mount --bind '$dir/share' /usr/share/nodejs &&
  export PATH='$dir/bin':\$PATH && cd '$web' && node --version && npm --version &&
  npm ci --no-audit --no-fund && npm run build && npm test"
