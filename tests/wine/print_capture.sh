# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# The capture called from the library's own objects (programs/capture_check.cpp), on screens of
# 32, 16 and 8 bits per pixel: the block comes unlocked and as large as its header says, an
# empty rectangle takes the whole display, one beside the display gives nothing, and the
# picture of a window in colours of the system's twenty and between them is, pixel for pixel,
# what the screen shows there.
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

check=$TAV_MINGW_BUILD/host/capture_check.exe
[ -f "$check" ] || fail "no $check (cmake --build build/mingw)"
[ -n "${TAV_DISPLAY8:-}" ] && [ -n "${TAV_DISPLAY16:-}" ] || fail "no 8-bit or 16-bit X server"
for display in DISPLAY TAV_DISPLAY16 TAV_DISPLAY8; do
  DISPLAY=${!display} wine "$check" >"$display.out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$display.out"
  [ "$rc" = 0 ] || fail "capture_check.exe on $display exited with $rc"
done
echo "captures as the screen shows them, handed on unlocked"
