# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# A picture larger than the page is squeezed into the printable area on that side alone, not
# cut: on A5 at 300 dpi (1754 x 2479 printer pixels) the whole 1024 x 768 screen at the base
# scale 2 is 2048 dots wide, and prints 1754 x 1536, the page's full width. The PDF printer is
# set to A5 for this check and back to A4 after it.
# Windows versions: default only (prints)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
lpadmin -p PDF -o PageSize=A5 || fail "cannot set the PDF printer to A5"
trap 'lpadmin -p PDF -o PageSize=A4' EXIT

cat >large.tav <<'TAV'
WINDOW "Left" AT 300, 0, 500, 100 FILL 255, 0, 0
WINDOW "Right" AT 300, 924, 500, 1024 FILL 0, 0, 255
? TAVRIN(0, "", 1, 0.0)
TAV
no_pdf_yet
tav large.tav
echo 0 | expect_output large
take_pdf large
pdfinfo large.pdf | grep -qE '^Page size: +421 x 595 pts' || fail "not an A5 page: $(pdfinfo large.pdf | grep 'Page size')"
# The whole screen went to the printer: one image of all its pixels.
[ "$(pdfimages -list large.pdf | awk 'NR > 2 {print $4 "x" $5}')" = 1024x768 ] \
  || fail "the page holds other images: $(pdfimages -list large.pdf)"
pdftoppm -r 300 -singlefile -png large.pdf large || fail "cannot render large.pdf"
# What the page shows (the bounding box of everything not white), and where the window at the
# screen's right edge landed.
read -r x0 y0 x1 y1 bx1 < <("$TAV_PYTHON" - large.png <<'PY'
import sys
from PIL import Image, ImageOps
page = Image.open(sys.argv[1]).convert("RGB")
x0, y0, x1, y1 = ImageOps.invert(page).getbbox()
px = page.load()
right = max((x for x in range(page.width) for y in range(y0, y1, 16) if px[x, y] == (0, 0, 255)), default=-1)
print(x0, y0, x1, y1, right + 1)
PY
)
[ "$x0" = 0 ] && [ "$x1" -ge 1754 ] || fail "the picture spans columns $x0 to $x1, not the page's width 0 to 1754"
[ "$y0" = 471 ] && [ $((y1 - y0)) -ge 1536 ] && [ $((y1 - y0)) -le 1537 ] \
  || fail "the picture spans rows $y0 to $y1, not 471 to 2007 (1536 rows: twice the screen's 768)"
[ "$bx1" -ge 1745 ] || fail "the window at the screen's right edge ends at column $bx1: the picture was cut"
echo "a screen wider than the page is squeezed to the page's width"
