# The Windows host starts under Wine and ends cleanly on a script that does nothing.
set -u
printf '* nothing to do\n' >empty.tav
$TAVHOST empty.tav >out.txt 2>err.txt </dev/null
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "tavhost.exe exited with $rc"; cat out.txt err.txt; exit 1
fi
