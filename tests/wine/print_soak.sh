# shellcheck shell=bash
# TAVRIN many thousands of times in one process (programs/print_soak.cpp, a host of its own):
# pictures of a window and of the screen, to files and to the printer; afterwards the process
# holds as many GDI objects and windows as before, and its heap and private bytes are flat.
# One device context or GDI object left behind per call fails it at once; over the full
# default run it would also have used up the 10,000 GDI objects a Windows process may hold.
#
# TAV_SOAK_CALLS sets the window's pictures to a file (default 10000, about 40 s in all with
# the other rows, a tenth as many prints of the window, a twenty-fifth as many pictures and a
# hundredth as many prints of the screen). A longer run, say 40000 (46,000 calls) with
# TAV_WINE_TIMEOUT=900, fills Wine's own table of 65,536 GDI handles when each call leaves two
# objects behind (a capture's two device contexts, say): the captures themselves then fail.
#
# The jobs go to a file of this check instead of the PDF printer: Wine's spooler setting for
# the default printer's port sends them there, and is taken away again when the check ends.
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

soak=$TAV_MINGW_BUILD/host/print_soak.exe
[ -f "$soak" ] || fail "no $soak (cmake --build build/mingw)"

spooler='HKCU\Software\Wine\Printing\Spooler'
port='CUPS:PDF'   # the PDF printer's port, as Wine names it
restore() { wine reg delete "$spooler" /v "$port" /f >/dev/null 2>&1 </dev/null; }
trap restore EXIT
wine reg add "$spooler" /v "$port" /d "$PWD/jobs.ps" /f >reg.out 2>&1 </dev/null || { cat reg.out; fail "cannot set Wine's spooler"; }

no_pdf_yet
wine "$soak" --calls "${TAV_SOAK_CALLS:-10000}" >soak.out 2>&1 </dev/null
rc=$?
tr -d '\r' <soak.out
[ "$rc" = 0 ] || fail "print_soak.exe exited with $rc"

# The calls did what they say: the last job is a page of PostScript, the files are pictures.
grep -q '^%%Pages: 1' jobs.ps || fail "the last job is no page: $(head -c 200 jobs.ps 2>/dev/null)"
[ "$($PICTURE header soak.bmp)" = "100 60 24 54 0" ] || fail "soak.bmp: $($PICTURE header soak.bmp)"
[ "$($PICTURE header screen.bmp)" = "1024 768 24 54 0" ] || fail "screen.bmp: $($PICTURE header screen.bmp)"
expect_no_pdf
echo "many thousands of calls, and the process holds what it held"
