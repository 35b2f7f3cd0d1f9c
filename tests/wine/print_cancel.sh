# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# The progress dialog's Cancel button ends a print job with 0 and nothing printed. The
# button is pressed from outside tavhost.exe (tools/cancel_hook.c), the moment the dialog
# gives it the focus, before the document starts. Wine asks the abort procedure once, as
# the document starts: its message pump delivers the press, and the document is not started.
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

src=$TAV_ROOT/tests/wine/tools/cancel_hook.c
i686-w64-mingw32-gcc -O2 -Wall -o cancel_hook.exe "$src" -luser32 || fail "cannot build cancel_hook.exe"
i686-w64-mingw32-gcc -O2 -Wall -shared -DHOOK_DLL -o cancel_hook.dll "$src" -luser32 || fail "cannot build cancel_hook.dll"

here=$(winepath -w "$PWD")
rm -f ready presses.log
wine ./cancel_hook.exe "$here\\ready" 60 >hook.out 2>&1 </dev/null &
hook=$!
stop_hook() { rm -f ready; wait "$hook" 2>/dev/null; }
trap stop_hook EXIT
n=100
while [ ! -e ready ] && [ "$n" -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
[ -e ready ] || { cat hook.out; fail "the hook did not come up"; }

cat >cancel.tav <<'TAV'
WINDOW "Colours" AT 100, 200, 311, 517 FILL 255, 0, 0
? TAVRIN(2, "Colours", 3, 0.0)
TAV
no_pdf_yet
tav cancel.tav CANCEL_HOOK_LOG="$here\\presses.log"
echo 0 | expect_output cancel
expect_no_pdf
tr -d '\r' <presses.log >presses.txt
diff -u --label expected --label presses - presses.txt <<'LOG' || fail "the dialog was not cancelled as expected"
press
401=ScreenPrint
402=Printing on PDF (CUPS:PDF)
LOG

# Without the hook the same job prints: the dialog went, and nothing of the cancel is left.
stop_hook
trap - EXIT
no_pdf_yet
tav cancel.tav
echo 0 | expect_output cancel
take_pdf printed
[ "$(pages printed.pdf)" = 3 ] || fail "printed.pdf has $(pages printed.pdf) pages"
echo "a cancelled job gives 0 and prints nothing"
