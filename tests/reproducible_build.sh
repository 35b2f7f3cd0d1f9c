#!/bin/bash
# Two Windows builds of the tree, each in a new folder of its own (different names and depths)
# and one after the other, give the same tavrin.dll, diagnostic tavrin.dll and tavhost.exe byte
# for byte, and scripts/package makes the same zip of both, unsigned and signed with one key (a
# throwaway one, tests/signing.bash). The tree's files are copied as they are now, tracked and
# new ones alike, without build/.
#
#   tests/reproducible_build.sh [WORK-FOLDER]      (default: a new temporary folder)
#
# Prints the SHA-256 of each product; exits non-zero when a pair differs (the folders are then
# kept for a look). Environment: JOBS (parallel build jobs).
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
work=${1:-$(mktemp -d /tmp/tavrin-reproducible.XXXXXX)}
mkdir -p "$work" || exit 1
work=$(cd "$work" && pwd)
copies=("$work/one" "$work/a-second-folder/two")

copy_tree() {  # copy_tree DEST
  mkdir -p "$1" || return 1
  if git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard \
       | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
       | tar --null -T - -cf -) | tar -C "$1" -xf -
  else
    tar -C "$ROOT" --exclude=./build -cf - . | tar -C "$1" -xf -
  fi
}

# The zips' dates come from the last commit; the copies have no history of their own. Only
# scripts/package is told: the linker would take SOURCE_DATE_EPOCH for its time stamp too, and
# hide one that the build itself lets in.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 315532800)}
unset SOURCE_DATE_EPOCH

# shellcheck source=SCRIPTDIR/signing.bash
. "$ROOT/tests/signing.bash"
make_test_signers "$work/keys" unused >/dev/null || { echo "FAIL reproducible build: cannot make a signing key"; exit 1; }

for dir in "${copies[@]}"; do
  copy_tree "$dir" || { echo "FAIL reproducible build: cannot copy the tree to $dir"; exit 1; }
  if ! (cd "$dir" && cmake --preset mingw && cmake --build build/mingw -j "$JOBS" \
        && cmake --preset mingw-trace && cmake --build build/mingw-trace -j "$JOBS" \
        && SOURCE_DATE_EPOCH=$epoch bash scripts/package --build build/mingw \
             --diagnostic build/mingw-trace/tavrin.dll --out package \
        && SOURCE_DATE_EPOCH=$epoch bash scripts/package --build build/mingw \
             --diagnostic build/mingw-trace/tavrin.dll --out signed \
             --sign "$work/keys/publisher.key" "$work/keys/publisher.pem") >"$dir.log" 2>&1; then
    tail -n 30 "$dir.log"
    echo "FAIL reproducible build: the build in $dir failed (log: $dir.log)"
    exit 1
  fi
  sleep 1   # the second build starts at another time
done

status=0
for product in build/mingw/tavrin.dll build/mingw-trace/tavrin.dll build/mingw/host/tavhost.exe package/*.zip signed/*.zip; do
  # shellcheck disable=SC2086  # the zip's name is a pattern
  a=$(ls ${copies[0]}/$product) b=$(ls ${copies[1]}/$product)
  if cmp -s "$a" "$b"; then
    echo "same: $(sha256sum "$a" | cut -d' ' -f1)  ${a#"${copies[0]}"/}"
  else
    echo "differ: $a and $b"
    status=1
  fi
done
# shellcheck disable=SC2086  # the zips' names are patterns
if cmp -s ${copies[0]}/package/*.zip ${copies[0]}/signed/*.zip; then
  echo "the signed package is the unsigned one"
  status=1
fi
if [ "$status" = 0 ]; then
  rm -rf "$work"
  echo "PASS reproducible build"
else
  echo "FAIL reproducible build (the two builds are in $work)"
fi
exit "$status"
