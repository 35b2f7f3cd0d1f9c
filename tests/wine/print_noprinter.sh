# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# Without any printer TAVRIN's print step gives 4 before it takes a picture, and OPENDC
# stores 0; the file step still works. Wine learns its printers from CUPS as a program
# starts: pointed at a scheduler that is not there, it finds none (and drops them from the
# prefix until the next program that sees CUPS again).
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

cat >none.tav <<'TAV'
WINDOW "Shot" AT 100, 200, 311, 517 FILL 0, 0, 255
? TAVRIN(2, "Shot", 1, 0.0)
? TAVRIN(2, "Shot", 3, 2.0)
? TAVRIN(2, "Shot", -1, 0.0)
? TAVRIN()
h = 9
? OPENDC(0, @h)
? h
? CLOSEDC()
? TAVRIN(2, "Shot", 0, 0.0, "still.bmp")
TAV
no_pdf_yet
# The capture's BitBlt is traced: "log=200,100 317x211" is the window's rectangle on the screen.
tav none.tav CUPS_SERVER="$PWD/no-scheduler" WINEDEBUG=trace+bitblt
expect_output none <<'OUT'
4
4
4
4
(none)
0
-1
0
OUT
expect_no_pdf
shots=$(grep -c 'log=200,100 317x211' none.err)
[ "$shots" = 1 ] || fail "the window's rectangle was copied $shots times; only the file step takes a picture"
[ "$($PICTURE header still.bmp)" = "317 211 24 54 0" ] || fail "still.bmp: $($PICTURE header still.bmp)"

# The printers come back with the next program that sees CUPS, the PDF printer the default.
printf '? TAVRIN(0, "", -1)\n' >back.tav
tav back.tav
echo 0 | expect_output back
wine reg query 'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows' /v Device </dev/null 2>/dev/null \
  | tr -d '\r' | grep -q 'PDF,wineps.drv,CUPS:PDF' || fail "the default printer is not PDF again"
echo "no printer: 4, and no picture taken"
