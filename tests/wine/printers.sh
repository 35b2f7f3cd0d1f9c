# The printers the print tests rely on: the raw queue hands over a job's bytes unchanged, and the
# PDF printer writes a PDF named after the job's title into TAV_PDF_DIR.
# Windows versions: default only (prints, runs no Windows program)
# 64-bit prefix: left out (runs no Windows program)
set -u
printf 'raw\0\377\r\n\f' >job.bin
rm -f "$TAV_RAW_FILE"
lp -d RawFile -o raw job.bin >/dev/null || exit 1
wl_wait_spool "$TAV_RAW_FILE" || { echo "no raw job arrived in $TAV_RAW_FILE"; exit 1; }
cmp job.bin "$TAV_RAW_FILE" || { echo "the raw queue changed the bytes"; exit 1; }

title=EnvCheck$$
printf '%%!PS\n/Helvetica findfont 40 scalefont setfont 100 500 moveto (tavrin) show showpage\n' >job.ps
lp -d PDF -t "$title" job.ps >/dev/null || exit 1
pdf=$TAV_PDF_DIR/$title.pdf
wl_wait_spool "$pdf" || { echo "no $pdf (the PDF printer's folder holds: $(ls "$TAV_PDF_DIR"))"; exit 1; }
sleep 0.2
# The page itself, on A4: a PDF without it is a job lost on the way.
pdfinfo "$pdf" | grep -qE '^Page size: +595 x 842 pts' || { echo "not an A4 page:"; pdfinfo "$pdf"; exit 1; }
[ "$(pdftotext "$pdf" - | tr -d '\f\n')" = tavrin ] || { echo "the PDF does not show the page's text"; exit 1; }
rm -f "$pdf"
[ "$(lpstat -d)" = "system default destination: PDF" ] || { lpstat -d; exit 1; }
