# shellcheck shell=bash
# For checks that run tavhost.exe on a few lines at a time. Sourced by tests/wine/*.sh.
# shellcheck source=SCRIPTDIR/../../../scripts/tavhost-run
. "$TAV_ROOT/scripts/tavhost-run"

# run SCRIPT-LINE...: the lines as a script (handle check on); its output without carriage
# returns. A non-zero exit is reported on standard error.
run() {
  printf '%s\n' "$@" >t.tav
  # shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
  tavhost_run out.txt err.txt $TAVHOST --check-handles t.tav
  local rc=$?
  cat out.txt
  [ "$rc" -eq 0 ] || { echo "tavhost exited with $rc:" >&2; cat err.txt >&2; }
}
