#!/bin/bash
# The Wine environment leaves a machine's own printing as it found it, on a machine whose own
# CUPS scheduler runs with queues of its own and a default printer of its own.
#
# All of it happens in a mount and network namespace of this test's own (unshare), so that this
# machine's real scheduler and files are out of reach: empty folders are mounted over /etc/cups (with
# the machine's configuration files copied in), /run/cups, /var/spool/cups, /var/cache/cups and
# /var/log/cups, and /usr/lib/cups and /usr/share/ppd are read-only. There a "machine" scheduler
# starts the way the system starts it (its configuration, the default socket), with the queues
# "Office" (the default) and "PDF". Its state is recorded (lpstat -r -d -v -p, every job it ever
# had, every file under /etc/cups), the Wine checks that print run (tests/wine/run starts and
# stops the environment), and the record is taken again: it must be the same, the checks must
# pass, and the prefix must never have seen the machine's queues nor link out of its folder.
# Around it all, outside the namespace, the same for the files of the one running it: $HOME (every
# file and folder, its mode, owner, size and contents; no new one, none gone) and the modes of the
# environment's folder, which is there before the environment starts, and of the two above it.
#
#   tests/machine_scheduler.sh [PATTERN...]     the checks to run (default: five that print,
#                                               wine/printers, printfile, print_pdf, print_opendc
#                                               and print_noprinter)
#
# Needs root and unshare(1). Everything it starts it stops, and the namespace goes with it.
# Environment: WL (the state folder; this test's environment is $WL/machine-scheduler).
# Prints "PASS machine scheduler" or FAIL with the differences.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WL=${WL:-/tmp/tavrin-wine}
OWN_WL=$WL/machine-scheduler
LOG=$WL/machine-scheduler.log
CHECKS=('wine/printers' 'wine/printfile' 'wine/print_pdf' 'wine/print_opendc' 'wine/print_noprinter')

# Every entry under $HOME but $WL (where it lies inside): its type, mode, owner, size and link
# target, and every file's SHA-256. Times are left out: only what is there, and what it holds.
home_record() (
  home=$(realpath "$HOME") && wl=$(realpath -m "$WL") && cd "$home" || exit 1
  prune=()
  case $wl/ in "$home"/?*) prune=(-path "./${wl#"$home"/}" -prune -o) ;; esac
  find . "${prune[@]}" \( -type d -printf '%y %m %u:%g %p\n' -o -type l -printf '%y %m %u:%g %p -> %l\n' \
                         -o -printf '%y %m %u:%g %s %p\n' \) | LC_ALL=C sort
  find . "${prune[@]}" -type f -print0 | xargs -0 -r -P 4 -n 256 sha256sum | LC_ALL=C sort -k 2
)
# The environment's folder, the one it is in and that one's parent: their modes and owners.
folder_record() { stat -c '%a %U:%G %n' "$OWN_WL" "$WL" "$(dirname "$WL")"; }

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" = 0 ] || { echo "FAIL machine scheduler: needs root"; exit 1; }
  mkdir -p "$WL"
  # A folder the environment finds already there, in a mode that lets lp (who runs the printers'
  # backends) through but is not the 0755 it gives a folder it makes.
  { mkdir -p "$OWN_WL" && chmod 0711 "$OWN_WL"; } || { echo "FAIL machine scheduler: cannot make $OWN_WL"; exit 1; }
  folder_record >"$WL/folders-before.txt"
  home_record >"$WL/home-before.txt" || { echo "FAIL machine scheduler: cannot record $HOME"; exit 1; }
  ok=0
  if ! unshare -m -n --propagation private "$0" --inside "$@" >"$LOG" 2>&1; then
    sed -e 's/^/    /' "$LOG" | tail -n 60
    ok=1
  else
    grep -E '^(PASS|FAIL) ' "$LOG" | sed 's/^/    /'
  fi
  home_record >"$WL/home-after.txt"
  if ! cmp -s "$WL/home-before.txt" "$WL/home-after.txt"; then
    diff -u --label "$HOME before" --label "$HOME after" "$WL/home-before.txt" "$WL/home-after.txt" | head -n 60
    echo "    FAIL: $HOME changed"; ok=1
  fi
  folder_record >"$WL/folders-after.txt"
  if ! diff -u --label before --label after "$WL/folders-before.txt" "$WL/folders-after.txt"; then
    echo "    FAIL: a folder's mode or owner changed"; ok=1
  fi
  if [ "$ok" != 0 ]; then
    echo "FAIL machine scheduler (log: $LOG)"
    exit 1
  fi
  echo "PASS machine scheduler"
  exit 0
fi
shift
[ $# -gt 0 ] && CHECKS=("$@")

die() { echo "machine scheduler: $*"; exit 1; }

# --- the stand-in machine --------------------------------------------------------------
# The folders the system's scheduler uses, empty and private to this namespace.
etc_copy=$(mktemp -d)
cp -p /etc/cups/cupsd.conf /etc/cups/cups-files.conf "$etc_copy/" || die "no /etc/cups/cupsd.conf"
for f in raw.types raw.convs snmp.conf cups-pdf.conf; do
  [ -f "/etc/cups/$f" ] && cp -p "/etc/cups/$f" "$etc_copy/"
done
# The scheduler makes /run/cups as it first starts: where it never ran, a private /run holds it.
if [ ! -d /run/cups ]; then
  mount -t tmpfs -o mode=0755 tmpfs /run && mkdir /run/cups || die "cannot make a private /run/cups"
fi
for d in /etc/cups /run/cups /var/spool/cups /var/cache/cups /var/log/cups; do
  [ -d "$d" ] || die "$d is missing (is cups installed?)"
  mount -t tmpfs -o mode=0755 tmpfs "$d" || die "cannot mount a private $d"
done
for d in /usr/lib/cups /usr/share/ppd; do
  mount --bind "$d" "$d" && mount -o remount,bind,ro "$d" || die "cannot make $d read-only"
done
cp -p "$etc_copy"/* /etc/cups/ && rm -rf "$etc_copy"
mkdir -m 0755 /etc/cups/ppd && mkdir -m 0700 /etc/cups/ssl && chgrp lp /etc/cups /etc/cups/ppd /etc/cups/ssl
chgrp lp /var/spool/cups /var/cache/cups && chmod 0710 /var/spool/cups && chmod 0770 /var/cache/cups
mkdir -m 01770 /var/spool/cups/tmp && chgrp lp /var/spool/cups/tmp
# Every change written at once, so that the records see files, not changes still pending.
echo "DirtyCleanInterval 0" >>/etc/cups/cupsd.conf

unset CUPS_SERVER CUPS_SERVERROOT PRINTER LPDEST DISPLAY WINEPREFIX TAV_PDF_DIR TAV_RAW_FILE \
      TAV_DISPLAY8 TAV_DISPLAY16
/usr/sbin/cupsd -f >"$WL/machine-cupsd.log" 2>&1 </dev/null &
machine_cupsd=$!
stop_machine() {
  kill "$machine_cupsd" 2>/dev/null && wait "$machine_cupsd" 2>/dev/null
}
trap stop_machine EXIT
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
lpstat -r 2>/dev/null | grep -q 'is running' || die "the machine's scheduler did not start ($(cat "$WL/machine-cupsd.log"))"
lpadmin -p Office -E -v file:/dev/null && lpadmin -p PDF -E -v file:/dev/null && lpadmin -d Office \
  || die "cannot add the machine's queues"

record() {  # what the machine's printing is: its scheduler's answers and its files
  lpstat -r -d -v -p 2>&1
  echo "jobs:"; lpstat -W all -o 2>&1
  echo "files:"; (cd /etc/cups && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum)
  echo "backends:"; ls -l /usr/lib/cups/backend/
}
record >"$WL/machine-before.txt"
grep -q '^system default destination: Office$' "$WL/machine-before.txt" || die "the machine's default is not Office"

# --- the Wine environment, beside it ----------------------------------------------------
WL=$OWN_WL TAV_WINE_VERSIONS='' "$ROOT/tests/wine/run" "${CHECKS[@]}"
rc=$?

record >"$WL/machine-after.txt"
ok=0
[ "$rc" = 0 ] || { echo "FAIL: the Wine checks failed beside the machine's scheduler (exit $rc)"; ok=1; }
if ! diff -u --label before --label after "$WL/machine-before.txt" "$WL/machine-after.txt"; then
  echo "FAIL: the machine's printing changed"; ok=1
fi
# Wine keeps each printer it learnt in the prefix's registry.
if grep -q 'Print\\\\Printers\\\\Office' "$OWN_WL/prefix/system.reg" 2>/dev/null; then
  echo "FAIL: the Wine prefix saw the machine's queue Office"; ok=1
fi
grep -q 'Print\\\\Printers\\\\RawFile' "$OWN_WL/prefix/system.reg" 2>/dev/null \
  || { echo "FAIL: the Wine prefix never saw its own queue RawFile"; ok=1; }
# Its shell folders (Documents, Desktop...) are links to Wine's home: inside its own folder.
outside=$(find "$OWN_WL/prefix/drive_c/users" -mindepth 2 -maxdepth 2 -type l ! -lname "$OWN_WL/*" -printf '%p -> %l\n')
[ -z "$outside" ] || { echo "FAIL: the Wine prefix links out of $OWN_WL:"; echo "$outside"; ok=1; }
exit $ok
