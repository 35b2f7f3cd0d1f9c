# PRINTFILE through the real spooler: the raw queue "RawFile" hands each job's bytes to
# TAV_RAW_FILE, so what arrived can be compared byte for byte.
# Windows versions: default only (prints)
set -u
py=${TAV_PYTHON:-python3}
ok=0

# shellcheck source=lib/script.bash
. "$TAV_ROOT/tests/wine/lib/script.bash"

# expect_job NAME FILE MODE EXPECTED-BYTES-FILE: prints FILE on RawFile, compares what arrived.
expect_job() {
  local name=$1 file=$2 mode=$3 expected=$4 result
  rm -f "$TAV_RAW_FILE"
  result=$(run "? PRINTFILE(\"RawFile\", \"$file\", $mode)")
  if [ "$result" != 0 ]; then echo "$name: result $result"; ok=1; return; fi
  if ! wl_wait_spool "$TAV_RAW_FILE"; then echo "$name: no job arrived in $TAV_RAW_FILE"; ok=1; return; fi
  cmp "$expected" "$TAV_RAW_FILE" >/dev/null || {
    echo "$name: the bytes that arrived differ"; od -c "$TAV_RAW_FILE" | head -20; ok=1; }
}

"$py" - <<'PY'
raw = bytes((i * 7 + i // 256) & 0xFF for i in range(1500))
raw = raw[:511] + b"\x1a" + raw[512:] + b"\x1a"
open("raw.in", "wb").write(raw)
open("abc.in", "wb").write(b"abc")
open("abc.out", "wb").write(b"abc\f")
open("ff.in", "wb").write(b"abc\f")

lines = b"0123456789\r\n" * 42                            # 504 bytes: the long line crosses byte 512
text = lines + b"L" * 100 + b"\r\n" + b"x" * 200 + b"\x1a"
open("text.in", "wb").write(text)
open("text.out", "wb").write(lines + b"L" * 80 + b"\r\n" + b"L" * 20 + b"\r\n"
                     + b"x" * 80 + b"\r\n" + b"x" * 80 + b"\r\n" + b"x" * 40 + b"\f")
z = b"z" * 511 + b"\x1a" + b"end\r\n"                     # a Ctrl-Z as byte 512 is dropped too
open("z.in", "wb").write(z)
open("z.out", "wb").write(b"".join(b"z" * 80 + b"\r\n" for _ in range(6)) + b"z" * 31 + b"end\r\n\f")
PY

expect_job "raw mode" raw.in 0 raw.in
# The job is the document "Binary File" of data type RAW (which CUPS takes as octet-stream).
cat >jobs.test <<'IPP'
{
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name root
  ATTR keyword which-jobs completed
  ATTR keyword requested-attributes job-id,job-name,document-format-supplied
  DISPLAY job-id
  DISPLAY job-name
  DISPLAY document-format-supplied
}
IPP
if command -v ipptool >/dev/null; then
  # The environment's own scheduler, through the socket CUPS_SERVER names.
  uri=ipp://$(printf '%s' "$CUPS_SERVER" | sed 's|/|%2F|g')/printers/RawFile
  last=$(ipptool -c "$uri" jobs.test | grep '^[0-9]' | sort -n | tail -n 1)
  [ "${last#*,}" = "Binary File,application/octet-stream" ] || { echo "the last job was: $last"; ok=1; }
fi
expect_job "text abc" abc.in 1 abc.out
expect_job "text ending with a form feed" ff.in 1 ff.in
expect_job "text with long lines and Ctrl-Z" text.in 1 text.out
expect_job "text with Ctrl-Z at byte 512" z.in 1 z.out

# An empty file: result 0, and no bytes reach the printer in either mode.
: >empty.in
rm -f "$TAV_RAW_FILE"
result=$(run '? PRINTFILE("RawFile", "empty.in")' '? PRINTFILE("RawFile", "empty.in", 1)')
[ "$result" = "$(printf '0\n0')" ] || { echo "empty file: got $result"; ok=1; }
n=100; while [ -n "$(lpstat -o 2>/dev/null)" ] && [ $n -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
[ -s "$TAV_RAW_FILE" ] && { echo "an empty file printed bytes"; od -c "$TAV_RAW_FILE" | head; ok=1; }

# What the spooler refuses, and what is looked at first.
result=$(run '? PRINTFILE("NoSuchPrinter", "abc.in")' '? PRINTFILE("NoSuchPrinter", "missing.in")' \
             '? PRINTFILE("RawFile", "missing.in")' '? PRINTFILE("RawFile", ".")')
expected=$(printf '%s\n' -4 -5 -5 -5)
[ "$result" = "$expected" ] || { echo "refusals: got"; echo "$result"; ok=1; }

# A relative name means the current folder only: OpenFile alone would find a file of that
# name in the Windows folder (or beside tavhost.exe) and print it.
win=$WINEPREFIX/drive_c/windows
trap 'rm -f "$win/tavprint.txt"' EXIT
printf 'windows' >"$win/tavprint.txt"
result=$(run '? PRINTFILE("RawFile", "tavprint.txt")' '? PRINTFILE("RawFile", "tavrin.dll")')
[ "$result" = "$(printf '%s\n' -5 -5)" ] || { echo "names found outside the current folder: got"; echo "$result"; ok=1; }
printf 'here' >tavprint.txt
expect_job "a relative name in the current folder" tavprint.txt 0 tavprint.txt
exit $ok
