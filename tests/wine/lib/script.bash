# shellcheck shell=bash
# For checks that run tavhost.exe on a few lines at a time. Sourced by tests/wine/*.sh.

# run SCRIPT-LINE...: the lines as a script (handle check on); its output without carriage
# returns. A non-zero exit is reported on standard error.
run() {
  printf '%s\n' "$@" >t.tav
  # shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
  $TAVHOST --check-handles t.tav </dev/null >out.raw 2>err.txt
  local rc=$?
  tr -d '\r' <out.raw
  [ "$rc" -eq 0 ] || { echo "tavhost exited with $rc:" >&2; cat err.txt >&2; }
}
