# shellcheck shell=bash
# What the print checks share: running a tavhost.exe script, comparing its output, and
# waiting for the PDF printer. Sourced by tests/wine/print_*.sh, which run in their own
# scratch folder with the environment tests/wine/run gives them.
# shellcheck source=SCRIPTDIR/../../../scripts/tavhost-run
. "$TAV_ROOT/scripts/tavhost-run"

# shellcheck disable=SC2034  # used by the checks that source this file
PICTURE="$TAV_PYTHON $TAV_ROOT/tests/wine/lib/picture.py"
PDF=$TAV_PDF_DIR/ScreenPrint.pdf

fail() { echo "FAIL: $*"; exit 1; }

# The window the picture checks take: red, with a green box and, to its right, a blue one. Its
# pure colours and their places are what they look for in the pictures.
# shellcheck disable=SC2034  # used by the checks that source this file
COLOURS_WINDOW='WINDOW "Colours" AT 100, 200, 311, 517 FILL 255, 0, 0
DRAW "Colours" BOX 30, 20, 80, 120 COLOR 0, 255, 0
DRAW "Colours" BOX 30, 200, 80, 300 COLOR 0, 0, 255'

# Runs SCRIPT with tavhost.exe (handle check on); its output, without \r, in NAME.out.
tav() {  # tav SCRIPT.tav [ENV=VALUE...]
  local script=$1 name=${1%.tav}
  shift
  # shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
  tavhost_run "$name.out" "$name.err" env "$@" $TAVHOST --check-handles "$script"
  local rc=$?
  [ "$rc" -eq 0 ] || { cat "$name.out" "$name.err"; fail "tavhost.exe exited with $rc on $script"; }
}

# The script's output must be exactly the text given on standard input.
expect_output() {  # expect_output NAME <<EOF ... EOF
  diff -u --label expected --label "$1.out" - "$1.out" || fail "$1 printed something else"
}

# Clears the way for the next job titled ScreenPrint: the PDF printer's backend (pdfwrite, in
# scripts/wine-env) names the file after the job's title, so each such job replaces the last one's.
no_pdf_yet() {
  rm -f "$PDF"
  local n=100
  while [ -n "$(lpstat -o 2>/dev/null)" ] && [ "$n" -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
}

# Waits for the job's PDF and keeps it as NAME.pdf.
take_pdf() {  # take_pdf NAME
  wl_wait_spool "$PDF" || fail "no PDF arrived in $TAV_PDF_DIR"
  sleep 0.2
  mv "$PDF" "$1.pdf"
}

# No job may arrive: the queue stays empty and no PDF appears for a while.
expect_no_pdf() {
  local n=20
  while [ "$n" -gt 0 ]; do
    [ -e "$PDF" ] && fail "a PDF was printed: $(ls -l "$PDF")"
    [ -n "$(lpstat -o 2>/dev/null)" ] && fail "a job was queued: $(lpstat -o)"
    sleep 0.1; n=$((n - 1))
  done
}

pages() { pdfinfo "$1" | sed -n 's/^Pages:[[:space:]]*//p'; }

# What docs/examples/print_window.tav gives when its output is window.out in the current folder:
# both steps answer 0, the PDF printer got one page, and report.bmp is the 500x320 picture.
expect_print_window_example() {
  expect_output window <<'OUT'
"Printing the window once on the default printer"
"  0: printed, 4: no default printer, 5: the printer refused the page"
0
"Writing it to report.bmp in the current folder"
"  0: written, 6: the file could not be written"
0
OUT
  take_pdf "$TAV_SCRATCH/window"
  [ "$(pages "$TAV_SCRATCH/window.pdf")" = 1 ] || fail "the example printed $(pages "$TAV_SCRATCH/window.pdf") pages"
  [ "$($PICTURE header report.bmp)" = "500 320 24 54 0" ] || fail "report.bmp: $($PICTURE header report.bmp)"
}
