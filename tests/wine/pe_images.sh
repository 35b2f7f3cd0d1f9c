# Every image the release package ships passes the checks of a Windows security review
# (tests/pe_images.py: ASLR, DEP, NO_SEH and no SEH handler, no writable code, imports only from
# the system's DLLs and only functions of Windows XP that tests/pe_imports.txt lists, no time
# stamp, a DLL's GUI subsystem, the stack protector's checks); the table says what each has.
# Then the check itself: each fault it looks for, put into a copy of the DLL and of the program,
# must be found.
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the files only)
set -u
fail() { echo "FAIL: $*"; exit 1; }
bash "$TAV_ROOT/scripts/package" --build "$TAV_MINGW_BUILD" --diagnostic "$TAV_MINGW_TRACE_BUILD/tavrin.dll" \
  --out package >package.log 2>&1 || { cat package.log; fail "scripts/package failed"; }
"$TAV_PYTHON" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall("unpacked")' package/*.zip \
  || fail "cannot unpack the package"
top=$(echo unpacked/*)
mapfile -t images < <(cd "$top" && find . -type f \( -iname '*.dll' -o -iname '*.exe' \) | sed 's|^\./||' | LC_ALL=C sort)
[ ${#images[@]} -ge 3 ] || fail "the package holds ${#images[@]} images: ${images[*]}"
checker=("$TAV_PYTHON" "$TAV_ROOT/tests/pe_images.py" --imports "$TAV_ROOT/tests/pe_imports.txt")
ok=0
(cd "$top" && "${checker[@]}" "${images[@]}") || ok=1
for f in tavrin.dll tavhost.exe; do
  echo
  "${checker[@]}" --faults "$top/$f" || ok=1
done
exit $ok
