# The Windows host starts under Wine and ends cleanly on a script that does nothing; --help
# prints its usage and exits 0; a library that does not load is reported with the system's
# number and its words for it.
set -u
printf '* nothing to do\n' >empty.tav
$TAVHOST empty.tav >out.txt 2>err.txt </dev/null
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "tavhost.exe exited with $rc"; cat out.txt err.txt; exit 1
fi

$TAVHOST --help >out.txt 2>err.txt </dev/null
rc=$?
if [ "$rc" -ne 0 ] || ! grep -q '^usage: tavhost ' out.txt; then
  echo "tavhost.exe --help exited with $rc"; cat out.txt err.txt; exit 1
fi

$TAVHOST --library nosuch.dll empty.tav >out.txt 2>err.txt </dev/null
rc=$?
# The words are the system's, in its language: that there are some is what counts.
if [ "$rc" -ne 2 ] || ! tr -d '\r' <err.txt | grep -qE '^tavhost: cannot load nosuch\.dll \(error 126: [^)]*[[:alpha:]][^)]*\)$'; then
  echo "tavhost.exe --library nosuch.dll exited with $rc and said:"; cat out.txt err.txt; exit 1
fi
