# ADDFILEA2B, SETFILE_R and SETFILE_RW on real files through the Windows file calls, and
# which folder a relative name means.
set -u
py=${TAV_PYTHON:-python3}
ok=0

# shellcheck source=lib/script.bash
. "$TAV_ROOT/tests/wine/lib/script.bash"
check() {  # check NAME GOT EXPECTED
  [ "$2" = "$3" ] || { echo "$1: got '$2', expected '$3'"; ok=1; }
}

"$py" -c 'open("source.bin","wb").write(bytes((i * 7 + i // 256) & 0xFF for i in range(5000)))'
printf 'head\032' >target.bin
cat target.bin source.bin >expected.bin
: >empty.bin

check "append 5000 bytes" "$(run '? ADDFILEA2B("source.bin", "target.bin")')" 0
cmp target.bin expected.bin >/dev/null || { echo "the target is not head + source"; ok=1; }
check "append an empty file" "$(run '? ADDFILEA2B("empty.bin", "target.bin")')" 0
cmp target.bin expected.bin >/dev/null || { echo "an empty source changed the target"; ok=1; }

check "missing target" "$(run '? ADDFILEA2B("source.bin", "missing.bin")')" -5
[ -e missing.bin ] && { echo "the missing target was created"; ok=1; }
check "missing source" "$(run '? ADDFILEA2B("missing.bin", "target.bin")')" -4
# The exclusive open fails while the source is open: a file is never appended to itself.
check "same file" "$(run '? ADDFILEA2B("source.bin", "source.bin")')" -5
[ "$(stat -c %s source.bin)" = 5000 ] || { echo "source.bin changed size"; ok=1; }

# As root a read-only file can still be written: look at the attribute itself.
printf 'x' >ro.txt
check "read-only" "$(run '? SETFILE_R("ro.txt")')" 0
mode=$(stat -c %a ro.txt)
case $mode in *[2367]*) echo "still writable after SETFILE_R: mode $mode"; ok=1 ;; esac
check "writable" "$(run '? SETFILE_RW("ro.txt")')" 0
mode=$(stat -c %a ro.txt)
case $mode in [2367]*) ;; *) echo "not writable after SETFILE_RW: mode $mode"; ok=1 ;; esac
check "appendable again" "$(run '? ADDFILEA2B("empty.bin", "ro.txt")')" 0
check "missing file" "$(run '? SETFILE_R("missing.txt")')" 2

# A relative name means the current folder only. OpenFile alone looks further (the program's
# folder, the system and Windows folders, PATH) and would append to, or read, what it found.
win=$WINEPREFIX/drive_c/windows
trap 'rm -rf "$win/tavprobe.txt" "$win/tavsub"' EXIT
mkdir -p "$win/tavsub"
printf 'windows:' >"$win/tavprobe.txt"
printf 'windows:' >"$win/tavsub/tavprobe.txt"
printf 'S' >s.txt
printf 'T' >t.txt
check "bare target in the Windows folder" "$(run '? ADDFILEA2B("s.txt", "tavprobe.txt")')" -5
check "target in a folder of the Windows folder" "$(run '? ADDFILEA2B("s.txt", "tavsub\tavprobe.txt")')" -5
check "bare source in the Windows folder" "$(run '? ADDFILEA2B("tavprobe.txt", "t.txt")')" -4
check "source beside tavhost.exe" "$(run '? ADDFILEA2B("tavrin.dll", "t.txt")')" -4
check "the Windows folder's files" "$(cat "$win/tavprobe.txt" "$win/tavsub/tavprobe.txt")" "windows:windows:"
check "the current folder's target" "$(cat t.txt)" T
mkdir tavsub
printf 'here:' >tavprobe.txt
printf 'here:' >tavsub/tavprobe.txt
check "bare target here" "$(run '? ADDFILEA2B("s.txt", "tavprobe.txt")')" 0
check "target in a folder here" "$(run '? ADDFILEA2B("s.txt", "tavsub\tavprobe.txt")')" 0
check "bare source here" "$(run '? ADDFILEA2B("tavprobe.txt", "t.txt")')" 0
check "what was appended here" "$(cat tavprobe.txt tavsub/tavprobe.txt t.txt)" "here:Shere:SThere:S"
check "the Windows folder's files after" "$(cat "$win/tavprobe.txt" "$win/tavsub/tavprobe.txt")" "windows:windows:"

# The current folder spelled out adds nothing to the full name, whose limit of 127 bytes
# stays where it was.
here=$(winepath -w "$PWD" 2>/dev/null | tr -d '\r')
longest=$((127 - ${#here} - 1))
for n in $longest $((longest + 1)); do
  name=$(printf "%${n}s" | tr ' ' n)
  printf 'T' >"$name"
  expected=0
  [ "$n" = "$longest" ] || expected=-5
  check "a name of $n bytes in $here" "$(run "? ADDFILEA2B(\"s.txt\", \"$name\")")" $expected
done
exit $ok
