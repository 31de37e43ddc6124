#!/usr/bin/env bash
# Checks that every include in src/ runs down the layers: a file may include
# headers of its own folder and of the folders (or single headers) its
# folder's rule names. The rules are read from doc/DEVELOPING.md, from the
# block between "<!-- layers" and "<!-- /layers -->", one line per folder:
#
#     folder: what it may include (folders, or folder/header.h)
#
#   tools/check_layers.sh [ROOT]     checks ROOT (default: this repository)
#   tools/check_layers.sh --self-test
#
# Prints each include against the rules and exits 1 when there is one. The
# self-test plants upward includes in a copy of the tree and expects the
# check to catch each, and the copy as it was to pass.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

check() {
  local root=$1 status=0 name deps file layer inc dir
  declare -A allowed=()
  while read -r name deps; do
    allowed[${name%:}]=" ${name%:} $deps "
  done < <(awk '/^<!-- layers/ { on = 1; next } /^<!-- \/layers -->/ { on = 0 } on && NF' \
    "$root/doc/DEVELOPING.md")
  if [ ${#allowed[@]} = 0 ]; then
    echo "doc/DEVELOPING.md: no layer rules found"
    return 1
  fi
  while IFS= read -r file; do
    layer=${file%%/*}
    if [ -z "${allowed[$layer]+set}" ]; then
      echo "src/$file: the folder $layer has no rule in doc/DEVELOPING.md"
      status=1
      continue
    fi
    while IFS= read -r inc; do
      dir=${inc%%/*}
      case "${allowed[$layer]}" in
        *" $dir "* | *" $inc "*) ;;
        *)
          echo "src/$file includes $inc; $layer/ may include only:${allowed[$layer]% }"
          status=1
          ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$root/src/$file")
  done < <(cd "$root/src" && find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
  return $status
}

self_test() {
  local copy failures=0 planted target header report
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' RETURN
  mkdir -p "$copy/doc"
  cp -r "$here/../src" "$copy/src"
  cp "$here/../doc/DEVELOPING.md" "$copy/doc/"
  if ! check "$copy" >/dev/null; then
    echo "self-test: the tree as it is fails the check"
    failures=1
  fi
  # Upward includes the check must catch: a header of a higher layer, and a
  # header of a folder that is allowed only one other header.
  for planted in "board/types.h uci/uci.h" "eval/pst.cpp search/tt.h" "board/fen.cpp eval/evaluate.h" \
    "settings/settings.cpp io/text.h"; do
    target=${planted% *}
    header=${planted#* }
    cp "$here/../src/$target" "$copy/src/$target"
    echo "#include \"$header\"" >>"$copy/src/$target"
    report=$(check "$copy") || true
    if grep -q "^src/$target includes $header;" <<<"$report"; then
      echo "self-test: caught $header in $target"
    else
      echo "self-test: MISSED $header in $target"
      failures=1
    fi
    cp "$here/../src/$target" "$copy/src/$target"
  done
  return $failures
}

if [ "${1:-}" = --self-test ]; then
  self_test
else
  check "${1:-$here/..}"
fi
