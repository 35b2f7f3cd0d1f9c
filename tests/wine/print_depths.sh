# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# TAVRIN's bitmap files on screens of 16 and 32 bits per pixel (X servers of depth 16 and 24):
# 24 bits per pixel with no colour table, the pure colours exactly as drawn, and the window's
# picture the same as the screen's there. (Depth 8 is print_depth8's.)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
[ -n "${TAV_DISPLAY16:-}" ] || fail "no 16-bit X server (TAV_DISPLAY16)"
i686-w64-mingw32-gcc -O2 -Wall -o display_bits.exe "$TAV_ROOT/tests/wine/tools/display_bits.c" -lgdi32 \
  || fail "cannot build display_bits.exe"

{ echo "$COLOURS_WINDOW"; cat <<'TAV'; } >shot.tav
? TAVRIN(2, "Colours", 0, 0.0, "colours.bmp")
? TAVRIN(0, "", 0, 0.0, "screen.bmp")
TAV

# bits X-display: what Windows programs see on that display, then the files TAVRIN writes there.
while read -r bits display; do
  mkdir -p "$bits" && cd "$bits" || fail "no folder $bits"
  # shellcheck disable=SC2086  # TAVHOST's wine, with the probe instead of the host
  seen=$(DISPLAY=${!display} ${TAVHOST%% *} ../display_bits.exe </dev/null | tr -d '\r')
  [ "$seen" = "$bits 1 0" ] || fail "$display: the screen shows as '$seen' (bits, planes, palette), not $bits bits"
  cp ../shot.tav .
  tav shot.tav DISPLAY="${!display}"
  printf '0\n0\n' | expect_output shot
  [ "$($PICTURE header colours.bmp)" = "317 211 24 54 0" ] || fail "$bits bits: colours.bmp: $($PICTURE header colours.bmp)"
  [ "$(stat -c %s colours.bmp)" = $((54 + 952 * 211)) ] || fail "$bits bits: colours.bmp has $(stat -c %s colours.bmp) bytes"
  [ "$($PICTURE header screen.bmp)" = "1024 768 24 54 0" ] || fail "$bits bits: screen.bmp: $($PICTURE header screen.bmp)"
  read -r green _ < <($PICTURE colours colours.bmp 0,255,0)
  read -r blue _ < <($PICTURE colours colours.bmp 0,0,255)
  read -r red _ < <($PICTURE colours colours.bmp 255,0,0)
  [ "$green" = 5000 ] && [ "$blue" = 5000 ] && [ "$red" -gt 40000 ] \
    || fail "$bits bits: $green green, $blue blue, $red red pixels (5000, 5000, over 40000)"
  $PICTURE same colours.bmp screen.bmp 200 100 || fail "$bits bits: the window's picture is not what the screen shows there"
  cd ..
done <<'DEPTHS'
16 TAV_DISPLAY16
32 DISPLAY
DEPTHS
echo "24-bit pictures on screens of 16 and 32 bits per pixel"
