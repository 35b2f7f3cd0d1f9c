# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# The release package of this build: scripts/package makes tavrin-VERSION-win32.zip with exactly
# the files users get, each as SHA256SUMS says, the binaries without debug sections or symbols
# and the same bytes when made again. Unpacked into a new Wine prefix of its own, its tavhost.exe
# runs the examples with its own tavrin.dll and nothing of the build, and with the diagnostic DLL
# in its place writes the diagnostic lines.
# Windows versions: default only (makes a prefix of its own)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TAV_MINGW_BUILD/CMakeCache.txt")
[ -n "$version" ] || fail "no CMAKE_PROJECT_VERSION in $TAV_MINGW_BUILD/CMakeCache.txt"
name=tavrin-$version-win32

diagnostic=$TAV_MINGW_TRACE_BUILD/tavrin.dll
bash "$TAV_ROOT/scripts/package" --build "$TAV_MINGW_BUILD" --diagnostic "$diagnostic" --out one >package.log 2>&1 \
  || { cat package.log; fail "scripts/package failed"; }
bash "$TAV_ROOT/scripts/package" --build "$TAV_MINGW_BUILD" --diagnostic "$diagnostic" --out two >>package.log 2>&1 \
  || { cat package.log; fail "scripts/package failed the second time"; }
zip=one/$name.zip
[ -f "$zip" ] || fail "no $zip (made: $(ls one))"
cmp -s "$zip" "two/$name.zip" || fail "the package made twice differs"

unpack() {  # unpack ZIP DIR
  "$TAV_PYTHON" -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
"$TAV_PYTHON" -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' \
  "$zip" >listing.txt || fail "cannot read $zip"
sed "s/^/$name\//" >listing.expected <<'LIST'
CHANGES.md
LICENSE.txt
README.txt
SHA256SUMS
diagnostic/tavrin.dll
docs/commands.md
docs/examples/hello.tav
docs/examples/print_window.tav
docs/host.md
tavhost.exe
tavrin.dll
LIST
diff -u listing.expected listing.txt || fail "the package holds other files"

unpack "$zip" unpacked || fail "cannot unpack $zip"
top=unpacked/$name
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || fail "a file differs from its SHA256SUMS line"
[ "$(wc -l <"$top/SHA256SUMS")" = "$(($(wc -l <listing.txt) - 1))" ] || fail "SHA256SUMS does not name every other file"
for f in README.txt CHANGES.md LICENSE.txt docs/commands.md docs/host.md docs/examples/hello.tav; do
  src=$f
  case $f in README.txt) src=packaging/README.txt ;; LICENSE.txt) src=LICENSE ;; esac
  if [ "$f" = README.txt ]; then
    tr -d '\r' <"$top/$f" | cmp -s - <(sed "s/@VERSION@/$version/g" "$TAV_ROOT/$src") || fail "README.txt is not the read-me for $version"
    [ "$(grep -c $'\r$' "$top/$f")" = "$(wc -l <"$top/$f")" ] || fail "README.txt has lines without Windows line ends"
  elif [ "$f" = docs/commands.md ]; then
    # The reference from the line after its writers' comment, less the blank lines there.
    [ "$(head -n 1 "$TAV_ROOT/$src")" = '<!--' ] || fail "$src no longer opens with its writers' comment"
    end=$(grep -n -m 1 -e '-->$' "$TAV_ROOT/$src" | cut -d: -f1)
    tail -n +"$((end + 1))" "$TAV_ROOT/$src" | sed '/./,$!d' | cmp -s - "$top/$f" \
      || fail "$f is not the tree's $src from the end of its leading comment on"
    ! grep -q -e '<!--' -e 'tests/' -e 'preset' "$top/$f" || fail "$f still speaks of the project's tests or builds"
  else
    cmp -s "$top/$f" "$TAV_ROOT/$src" || fail "$f is not the tree's $src"
  fi
done

objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
for f in tavrin.dll tavhost.exe diagnostic/tavrin.dll; do
  "$objdump" -h "$top/$f" | grep -q '\.debug' && fail "$f has debug sections"
  "$objdump" -t "$top/$f" | grep -q '^\[' && fail "$f has a symbol table"
  "$objdump" -p "$top/$f" | grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' || fail "$f has a link time in its header"
done
"$objdump" -p "$top/tavrin.dll" | grep -q '@DispatchAPI@4' || fail "the packaged tavrin.dll lost its export"
"$objdump" -p "$top/diagnostic/tavrin.dll" | grep -q '@DispatchAPI@4' || fail "the diagnostic tavrin.dll lost its export"
# The product is the product, the diagnostic library the diagnostic one: their sinks tell them apart.
"$objdump" -p "$top/tavrin.dll" | grep -q 'OutputDebugStringA' && fail "the packaged tavrin.dll is a diagnostic build"
"$objdump" -p "$top/diagnostic/tavrin.dll" | grep -q 'OutputDebugStringA' || fail "diagnostic/tavrin.dll is no diagnostic build"
grep -q '^  diagnostic\\tavrin.dll ' "$top/README.txt" || fail "README.txt does not name diagnostic\\tavrin.dll"

# A new prefix, with nothing in it but what the package brings, made as the environment makes its
# own (its home and temporary files in the state folder, no menu entries; 64-bit in the 64-bit
# prefix's pass).
# shellcheck source=SCRIPTDIR/../../scripts/wine-env
. "$TAV_ROOT/scripts/wine-env"
export WINEPREFIX=$PWD/prefix WINEARCH=${TAV_WINE_ARCH:-win32} WINEDEBUG=-all
stop_prefix() { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$WINEPREFIX"; }
trap stop_prefix EXIT
wl_prefix_init "$WINEPREFIX" wineboot.log || { cat wineboot.log; fail "wineboot failed"; }
dest=$WINEPREFIX/drive_c/$name
unpack "$zip" "$WINEPREFIX/drive_c" || fail "cannot unpack into the prefix"
cd "$dest" || fail "no $dest"

# hello.tav; the library tavhost.exe loaded is the package's (Wine names each DLL it loads).
tavhost_run hello.out hello.err \
  env WINEDEBUG=+loaddll wine 'C:\'"$name"'\tavhost.exe' --check-handles 'docs\examples\hello.tav' \
  || { cat hello.out hello.err; fail "hello.tav failed"; }
[ "$(cat hello.out)" = 6789 ] || fail "hello.tav printed: $(cat hello.out.raw)"
grep -qi "Loaded L\"C:\\\\\\\\$name\\\\\\\\tavrin.dll\"" hello.err \
  || { grep -i tavrin hello.err; fail "tavhost.exe did not load the package's tavrin.dll"; }

# print_window.tav: the headline, printed on the default printer and written to report.bmp.
no_pdf_yet
tavhost_run window.out window.err \
  wine 'C:\'"$name"'\tavhost.exe' --check-handles 'docs\examples\print_window.tav' \
  || { cat window.out window.err; fail "print_window.tav failed"; }
expect_print_window_example

# The diagnostic library in the place of tavrin.dll, as the read-me says: the same result, and
# the call's line on the debug channel.
mkdir product && mv tavrin.dll product/ && cp diagnostic/tavrin.dll tavrin.dll || fail "cannot swap the libraries"
tavhost_run swapped.out swapped.err \
  env WINEDEBUG=-all,+debugstr wine 'C:\'"$name"'\tavhost.exe' --check-handles 'docs\examples\hello.tav' \
  || { cat swapped.out swapped.err; fail "hello.tav failed with the diagnostic DLL"; }
[ "$(cat swapped.out)" = 6789 ] || fail "hello.tav printed with the diagnostic DLL: $(cat swapped.out.raw)"
grep -qE 'OutputDebugStringA "tavrin #1 MYTEST\(Y\) -> I 6789 \([0-9]+\.[0-9] us\)\\n"' swapped.err \
  || { cat swapped.err; fail "the diagnostic DLL wrote no line for MYTEST"; }
echo "$name.zip: the files as listed, the examples run from a new prefix, the diagnostic DLL swapped in"
