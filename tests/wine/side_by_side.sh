# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# Two environments with different state folders run side by side: a second one, started here
# beside the one this run uses, has a scheduler, default printer, X server and prefix of its own;
# a job printed in either arrives in that one's raw queue only; stopped, it leaves nothing
# running, and the first one's printers are as they were.
# Windows versions: default only (prints, makes a prefix of its own)
# 64-bit prefix: left out (the environment's own isolation, not the library)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
first="$CUPS_SERVER $TAV_RAW_FILE $DISPLAY $WINEPREFIX"
first_printers=$(lpstat -r -d -v 2>&1)
printf 'job of the first\r\n' >first.bin
printf 'job of the second\r\n' >second.bin
printf '? PRINTFILE("RawFile", "first.bin")\n' >first.tav
printf '? PRINTFILE("RawFile", "second.bin")\n' >second.tav
first_raw=$TAV_RAW_FILE
rm -f "$first_raw"

(
  export WL=$TAV_SCRATCH/second
  # shellcheck source=SCRIPTDIR/../../scripts/wine-env
  . "$TAV_ROOT/scripts/wine-env"
  trap 'wl_stop; rm -rf "$WL/prefix"' EXIT
  wl_start >start.log 2>&1 || { cat start.log; fail "the second environment did not start"; }
  # The new prefix's server started in its folder and stayed up for the programs after it.
  ! grep -q 'chdir' "$WL/wine.log" || fail "the prefix's server did not start: $(grep chdir "$WL/wine.log")"
  second="$CUPS_SERVER $TAV_RAW_FILE $DISPLAY $WINEPREFIX"
  read -r -a a <<<"$first"; read -r -a b <<<"$second"
  for i in 0 1 2 3; do [ "${a[i]}" != "${b[i]}" ] || fail "both environments use ${a[i]}"; done
  [ "$(lpstat -d)" = "system default destination: PDF" ] || fail "the second's default: $(lpstat -d)"
  lpstat -v | grep -q "RawFile: capfile:$WL/raw/raw.bin" || fail "the second's raw queue: $(lpstat -v)"
  tav second.tav
  echo 0 | expect_output second
  wl_wait_spool "$TAV_RAW_FILE" || fail "the second's job did not arrive in $TAV_RAW_FILE"
  cmp -s second.bin "$TAV_RAW_FILE" || fail "the second's job arrived changed"
  [ ! -e "$first_raw" ] || fail "the second's job arrived in the first's queue"
  # The first, while the second is up.
  rm -f "$TAV_RAW_FILE"
  read -r CUPS_SERVER TAV_RAW_FILE DISPLAY WINEPREFIX <<<"$first"
  CUPS_SERVERROOT=$(dirname "$CUPS_SERVER")/client tav first.tav
  echo 0 | expect_output first
  wl_wait_spool "$first_raw" || fail "the first's job did not arrive in $first_raw"
  cmp -s first.bin "$first_raw" || fail "the first's job arrived changed"
  [ ! -e "$WL/raw/raw.bin" ] || fail "the first's job arrived in the second's queue"
  echo "$WL" >second.wl
  printf '%s\n' "${WL_PIDS[@]}" >second.pids
) || exit 1

# Nothing of the second runs on: neither its scheduler nor its X server.
wl=$(cat second.wl)
[ "$(wc -l <second.pids)" -ge 2 ] || fail "the second recorded no processes: $(cat second.pids)"
while IFS=: read -r pid what; do
  [ ! -d "/proc/$pid" ] || grep -q '^State:.*Z' "/proc/$pid/status" || fail "the second's $what ($pid) still runs"
done <second.pids
[ ! -S "$wl/cups/cups.sock" ] || ! CUPS_SERVER=$wl/cups/cups.sock lpstat -r >/dev/null 2>&1 || fail "the second's scheduler still answers"
[ "$(lpstat -r -d -v 2>&1)" = "$first_printers" ] || fail "the first's printers changed: $(lpstat -r -d -v 2>&1)"
echo "two environments side by side, each with its own printers"
