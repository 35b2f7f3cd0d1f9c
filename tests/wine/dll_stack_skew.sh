# tavrin.dll runs its text commands on a stack aligned to 4 bytes only, as a host built by
# another compiler may call it (tools/stack_skew.c): every result is the aligned call's.
set -u
src=$TAV_ROOT/tests/wine/tools/stack_skew.c
i686-w64-mingw32-gcc -O2 -Wall -o stack_skew.exe "$src" || { echo "cannot build stack_skew.exe"; exit 1; }
wine ./stack_skew.exe "$(winepath -w "$TAV_MINGW_BUILD/tavrin.dll")" >skew.out 2>&1 </dev/null
rc=$?
cat skew.out
[ "$rc" = 0 ] && grep -qE '^[0-9]+ calls, 0 differ' skew.out
