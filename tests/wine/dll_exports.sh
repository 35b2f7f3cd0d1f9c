# tavrin.dll is what a host loads: a 32-bit PE whose one export is the fast-call entry, and which
# needs nothing beyond the system's own DLLs (a runtime DLL of the compiler would fail to load on
# a machine without it).
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the file only)
set -u
dll=$TAV_MINGW_BUILD/tavrin.dll
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
"$objdump" -p "$dll" >dump.txt || { echo "objdump failed on $dll"; exit 1; }
"$objdump" -f "$dll" >head.txt || exit 1
ok=0
grep -q 'file format pei-i386' head.txt || { echo "not a PE32 i386 file:"; cat head.txt; ok=1; }
grep -qE '^Magic[[:space:]]+010b' dump.txt || { echo "optional header is not PE32 (magic 010b)"; ok=1; }
grep -q 'architecture: i386' head.txt || { echo "architecture is not i386"; ok=1; }

# The export names, from the name pointer table.
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' dump.txt | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' \
  | sort -u >exports.txt
if [ "$(cat exports.txt)" != "@DispatchAPI@4" ]; then
  echo "exports should be exactly @DispatchAPI@4, are:"; cat exports.txt; ok=1
fi

allowed='^(kernel32|user32|gdi32|comdlg32|winspool|winspool\.drv|msvcrt)(\.dll)?$'
sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' dump.txt | tr '[:upper:]' '[:lower:]' | sort -u >imports.txt
[ -s imports.txt ] || { echo "no import table found"; ok=1; }
if grep -vE "$allowed" imports.txt >bad.txt; then
  echo "imports DLLs that are not the system's:"; cat bad.txt; ok=1
fi
exit $ok
