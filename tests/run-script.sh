#!/bin/bash
# run-script.sh TAVHOST SCRIPT EXPECTED
# Runs `TAVHOST --check-handles SCRIPT` in the script's folder and compares its standard
# output with EXPECTED. TAVHOST may be several words, e.g. "wine build/mingw/host/tavhost.exe";
# words naming existing files are made absolute first. Carriage returns are dropped
# before comparing, so the Windows build's output compares as it is.
set -u
# shellcheck source=SCRIPTDIR/../scripts/tavhost-run
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/tavhost-run"
if [ $# -ne 3 ]; then
  echo "usage: $0 TAVHOST SCRIPT EXPECTED" >&2
  exit 2
fi

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }

read -r -a host <<<"$1"
for i in "${!host[@]}"; do
  [ -f "${host[$i]}" ] && host[$i]=$(absolute "${host[$i]}")
done
script=$(absolute "$2")
expected=$(absolute "$3")

actual=$(mktemp)
trap 'rm -f "$actual" "$actual.raw"' EXIT
(cd "$(dirname "$script")" && tavhost_run "$actual" - "${host[@]}" --check-handles "$(basename "$script")")
status=$?

failed=0
if ! diff -u --label expected --label actual "$expected" "$actual"; then
  failed=1
fi
if [ "$status" -ne 0 ]; then
  echo "tavhost exited with status $status" >&2
  failed=1
fi
exit $failed
