# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# TAVRIN's window choices and argument rules under Wine, with real windows; the window
# titled "Command" is stepped past, and selected again whatever the result.
# Windows versions: default only (asks for the default printer)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

cat >choose.tav <<'TAV'
WINDOW "Other" AT 100, 100, 200, 300 FILL 0, 0, 255
WINDOW "Command" AT 300, 100, 420, 300 FILL 0, 255, 0
? TAVRIN(1, "", 0, 0.0, "current.bmp")
WINDOWS
? TAVRIN(1, "", 0, 0.0, "no such folder\current.bmp")
WINDOWS
? TAVRIN(1, "", 5000)
WINDOWS
? TAVRIN(-2, "", 0, 0.0, "command.bmp")
? TAVRIN(-1, "", 0, 0.0, "main.bmp")
? TAVRIN(2, "Other", 0, 0.0, "other.bmp")
? TAVRIN(-3, "", 0, 0.0, "debug.bmp")
? TAVRIN(-4, "", 0, 0.0, "trace.bmp")
? TAVRIN(2, "Nobody", 0, 0.0, "nobody.bmp")
? TAVRIN(2, "", 0, 0.0, "empty.bmp")
? TAVRIN(2)
? TAVRIN(2, 7)
? TAVRIN(3)
? TAVRIN(-5)
? TAVRIN(0, "", 1001)
? TAVRIN(0, "", -10)
? TAVRIN(0, "", 1.0)
? TAVRIN(0, "", 1, 2)
? TAVRIN(0, "", 0, 0.0, 5)
? TAVRIN(0, "", -1)
? TAVRIN(1.5, "", -9)
? TAVRIN(2, "Other", -1, 7.5)
TAV
tav choose.tav
expect_output choose <<'OUT'
0
window 3 "Command" at 300, 100, 420, 300 current
window 2 "Other" at 100, 100, 200, 300
window 1 "tavhost" at 0, 0, 480, 640
6
window 3 "Command" at 300, 100, 420, 300 current
window 2 "Other" at 100, 100, 200, 300
window 1 "tavhost" at 0, 0, 480, 640
1
window 3 "Command" at 300, 100, 420, 300 current
window 2 "Other" at 100, 100, 200, 300
window 1 "tavhost" at 0, 0, 480, 640
0
0
0
2
2
2
2
1
1
1
1
1
1
1
1
1
0
0
0
OUT

# The current window stood behind "Command": it is the one taken.
cmp -s current.bmp other.bmp || fail "TAVRIN(1) did not take the window behind \"Command\""
[ "$($PICTURE header other.bmp)" = "200 100 24 54 0" ] || fail "other.bmp: $($PICTURE header other.bmp)"
[ "$($PICTURE header command.bmp)" = "200 120 24 54 0" ] || fail "command.bmp: $($PICTURE header command.bmp)"
[ "$($PICTURE header main.bmp)" = "640 480 24 54 0" ] || fail "main.bmp: $($PICTURE header main.bmp)"
read -r green _ < <($PICTURE colours command.bmp 0,255,0)
[ "$green" -gt 15000 ] || fail "command.bmp is not the green window ($green green pixels)"
for f in debug trace nobody empty; do [ ! -e "$f.bmp" ] || fail "$f.bmp was written"; done
echo "window choices and argument codes as documented"
