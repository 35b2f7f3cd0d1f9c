# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# On an 8-bit palette display TAVRIN's pictures are 8-bit DIBs with 256 colours in their table,
# the 20 static colours at its ends. On Windows the table is the system palette the capture
# selects. Wine takes it from the bitmap instead: a default table of its own with the static
# colours in their places, whatever palette the screen's context holds. (programs/capture_check
# holds the statics and every pixel to the screen.)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
[ -n "${TAV_DISPLAY8:-}" ] || fail "no 8-bit X server (TAV_DISPLAY8)"

{ echo "$COLOURS_WINDOW"; cat <<'TAV'; } >palette.tav
? TAVRIN(2, "Colours", 0, 0.0, "colours8.bmp")
? TAVRIN(0, "", 0, 0.0, "screen8.bmp")
TAV
tav palette.tav DISPLAY="$TAV_DISPLAY8"
printf '0\n0\n' | expect_output palette

# 8 bits, 1024 bytes of colour table before the pixels, rows of 320 bytes.
[ "$($PICTURE header colours8.bmp)" = "317 211 8 1078 256" ] || fail "colours8.bmp: $($PICTURE header colours8.bmp)"
[ "$(stat -c %s colours8.bmp)" = $((1078 + 320 * 211)) ] || fail "colours8.bmp has $(stat -c %s colours8.bmp) bytes"
[ "$($PICTURE header screen8.bmp)" = "1024 768 8 1078 256" ] || fail "screen8.bmp: $($PICTURE header screen8.bmp)"
# The stock palette has 20 colours; the table of an 8-bit display has many more.
read -r distinct first last < <($PICTURE palette colours8.bmp | tr -d '(),' | awk '{print $1, $2","$3","$4, $5","$6","$7}')
[ "$distinct" -gt 20 ] || fail "only $distinct distinct colours in the table: not the system palette"
[ "$first" = "0,0,0" ] && [ "$last" = "255,255,255" ] || fail "the table runs from $first to $last, not black to white"
read -r green _ < <($PICTURE colours colours8.bmp 0,255,0)
read -r blue _ < <($PICTURE colours colours8.bmp 0,0,255)
[ "$green" = 5000 ] && [ "$blue" = 5000 ] || fail "boxes of $green green and $blue blue pixels, not 5000 each"
$PICTURE same colours8.bmp screen8.bmp 200 100 || fail "the window's picture is not what the screen shows there"
echo "8-bit pictures with the system palette"
