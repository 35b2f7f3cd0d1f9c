# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# TAVRIN printing real windows on the PDF printer: one page per copy, the picture centred at
# the scale the printer's resolution and the enlargement ask for, with the window's pixels.
# The printer's page is A4 at 300 dpi: 2479 x 3508 printer pixels, the base scale 2.
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

windows="$COLOURS_WINDOW"'
DRAW "Colours" TEXT 40, 120 "tavrin" COLOR 255, 255, 255
WINDOW "Edge" AT 500, -100, 600, 100 FILL 255, 255, 0'

# job NAME WINDOW-ARGS PRINT-ARGS PAGES: the picture first as NAME.bmp, then printed; the
# PDF is kept as NAME.pdf.
job() {
  local name=$1 got
  printf '%s\n? TAVRIN(%s, 0, 0.0, "%s.bmp")\n? TAVRIN(%s, %s)\n' "$windows" "$2" "$name" "$2" "$3" >"$name.tav"
  no_pdf_yet
  tav "$name.tav"
  printf '0\n0\n' | expect_output "$name"
  take_pdf "$name"
  got=$(pages "$name.pdf")
  [ "$got" = "$4" ] || fail "$name.pdf has $got pages, not $4"
}

# on_page NAME PAGE LEFT TOP WIDTH HEIGHT: page PAGE of NAME.pdf shows NAME.bmp stretched over
# the print rectangle (printer pixels). Rendered at 600 dpi, two image pixels per printer pixel:
# from four image pixels per bitmap pixel on, the renderer copies pixels instead of smoothing them.
on_page() {
  local name=$1 page=$2 left=$3 top=$4 width=$5 height=$6 margin=16 bw bh
  read -r bw bh _ < <($PICTURE header "$name.bmp")
  pdftoppm -r 600 -f "$page" -l "$page" -singlefile -png -x $((2 * left - margin)) -y $((2 * top - margin)) \
    -W $((2 * width + 2 * margin)) -H $((2 * height + 2 * margin)) "$name.pdf" "$name-$page"
  $PICTURE page "$name-$page.png" "$name.bmp" "$margin" "$margin" $((2 * width / bw)) $((2 * height / bh)) \
    || fail "page $page of $name.pdf"
}

# Once, scale 2: 634 x 422, centred.
job once '2, "Colours"' '1, 0.0' 1
on_page once 1 922 1543 634 422

# Three copies at one and a half times the base: scale 3, 951 x 633, the same on every page.
job three '2, "Colours"' '3, 1.5' 3
for n in 1 2 3; do on_page three "$n" 764 1437 951 633; done

# Twice the base fits: scale 4, 1268 x 844.
job twice '2, "Colours"' '1, 2.0' 1
on_page twice 1 605 1332 1268 844

# The whole screen: twice its 1024 x 768 would be wider than the page, so the scale stays 2.
job screen '0, ""' '1, 2.0' 1
on_page screen 1 215 986 2048 1536

# Half off the screen: the window's full 200 x 100 sets the print rectangle (400 x 200); the
# 100 visible columns are stretched across it.
job edge '2, "Edge"' '1, 0.0' 1
on_page edge 1 1039 1654 400 200

# Negative copies only open and close the printer.
printf '%s\n? TAVRIN(2, "Colours", -1, 0.0)\n' "$windows" >none.tav
no_pdf_yet
tav none.tav
echo 0 | expect_output none
expect_no_pdf
echo "pages as the copies ask, pictures centred at their scale"
