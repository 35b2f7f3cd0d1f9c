# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# A window of no width, or of no height, has an empty rectangle: TAVRIN then takes the whole
# screen, the same picture as window choice 0 gives.
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

cat >empty.tav <<'TAV'
WINDOW "Thin" AT 100, 300, 400, 300 FILL 0, 255, 0
WINDOW "Flat" AT 200, 100, 200, 500 FILL 0, 0, 255
WINDOW "Colours" AT 100, 200, 311, 517 FILL 255, 0, 0
WINDOWS
? TAVRIN(2, "Thin", 0, 0.0, "thin.bmp")
? TAVRIN(2, "Flat", 0, 0.0, "flat.bmp")
? TAVRIN(0, "", 0, 0.0, "screen.bmp")
TAV
tav empty.tav
expect_output empty <<'OUT'
window 4 "Colours" at 100, 200, 311, 517 current
window 3 "Flat" at 200, 100, 200, 500
window 2 "Thin" at 100, 300, 400, 300
window 1 "tavhost" at 0, 0, 480, 640
0
0
0
OUT
for f in thin flat; do
  [ "$($PICTURE header $f.bmp)" = "1024 768 24 54 0" ] || fail "$f.bmp: $($PICTURE header $f.bmp)"
  cmp -s $f.bmp screen.bmp || fail "$f.bmp is not the picture of the whole screen"
done
echo "windows of no width or height give the whole screen"
