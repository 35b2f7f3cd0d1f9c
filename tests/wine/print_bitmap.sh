# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# TAVRIN writing bitmap files of real windows: the window's own pixels, the whole screen, a
# window half off the screen cut to what the screen shows, the default file name, and the
# file step's failures, a file another program holds among them.
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

head -c 100000 /dev/zero >bitmap.bmp   # replaced by the default-name capture
{ echo "$COLOURS_WINDOW"; cat <<'TAV'; } >shot.tav
WINDOW "Edge" AT 500, -100, 600, 100 FILL 255, 255, 0
WINDOW "Gone" AT 100, 1100, 200, 1300 FILL 0, 0, 0
? TAVRIN(2, "Colours", 0, 0.0, "colours.bmp")
? TAVRIN(0, "", 0, 0.0, "screen.bmp")
? TAVRIN(2, "Edge", 0, 0.0, "edge.bmp")
? TAVRIN(2, "Colours", 0)
? TAVRIN(2, "Gone", 0, 0.0, "gone.bmp")
? TAVRIN(2, "Colours", 0, 0.0, "no such folder\x.bmp")
? TAVRIN(2, "Colours", 0, 0.0, "")
TAV
tav shot.tav
expect_output shot <<'OUT'
0
0
0
0
3
6
6
OUT

[ "$($PICTURE header colours.bmp)" = "317 211 24 54 0" ] || fail "colours.bmp: $($PICTURE header colours.bmp)"
[ "$(stat -c %s colours.bmp)" = $((54 + 952 * 211)) ] || fail "colours.bmp has $(stat -c %s colours.bmp) bytes"
# The two boxes, exactly as drawn: 100 x 50 each, the blue one 180 pixels right of the green.
read -r green gx0 gy0 gx1 gy1 < <($PICTURE colours colours.bmp 0,255,0)
read -r blue bx0 by0 bx1 by1 < <($PICTURE colours colours.bmp 0,0,255)
[ "$green" = 5000 ] && [ $((gx1 - gx0)) = 100 ] && [ $((gy1 - gy0)) = 50 ] || fail "green box: $green $gx0 $gy0 $gx1 $gy1"
[ "$blue" = 5000 ] && [ "$bx0" = $((gx0 + 180)) ] && [ "$by0" = "$gy0" ] || fail "blue box: $blue $bx0 $by0 $bx1 $by1"
read -r red _ < <($PICTURE colours colours.bmp 255,0,0)
[ "$red" -gt 40000 ] || fail "only $red red pixels"

[ "$($PICTURE header screen.bmp)" = "1024 768 24 54 0" ] || fail "screen.bmp: $($PICTURE header screen.bmp)"
$PICTURE same colours.bmp screen.bmp 200 100 || fail "the window's picture is not what the screen shows there"

# Half off the left edge: only the 100 visible columns.
[ "$($PICTURE header edge.bmp)" = "100 100 24 54 0" ] || fail "edge.bmp: $($PICTURE header edge.bmp)"
$PICTURE same edge.bmp screen.bmp 0 500 || fail "edge.bmp is not the screen's part"

cmp -s bitmap.bmp colours.bmp || fail "the default .\\bitmap.bmp is not the window's picture"
[ ! -e gone.bmp ] || fail "a window off the screen gave a file"
[ -z "$(ls -d no* 2>/dev/null)" ] || fail "something was made for the missing folder"

# A file another program holds open without sharing cannot be replaced: 6, and it keeps what
# it held (tools/hold_file.c holds it while its READY file is there).
i686-w64-mingw32-gcc -O2 -Wall -o hold_file.exe "$TAV_ROOT/tests/wine/tools/hold_file.c" || fail "cannot build hold_file.exe"
printf 'held by another program' >held.bmp
rm -f held.ready
wine ./hold_file.exe held.bmp held.ready 60 >hold.out 2>&1 </dev/null &
holder=$!
n=100
while [ ! -e held.ready ] && [ "$n" -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
[ -e held.ready ] || { cat hold.out; fail "the holder did not come up"; }
cat >held.tav <<'TAV'
WINDOW "Colours" AT 100, 200, 311, 517 FILL 255, 0, 0
? TAVRIN(2, "Colours", 0, 0.0, "held.bmp")
TAV
tav held.tav
rm -f held.ready
wait "$holder"
expect_output held <<'OUT'
6
OUT
[ "$(cat held.bmp)" = "held by another program" ] || fail "the held file was changed"
echo "bitmap files as the screen shows the windows; a held file is not written"
