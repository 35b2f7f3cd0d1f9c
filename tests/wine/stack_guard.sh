# The stack protector's guard of the Windows images (src/platform/stack_guard.cpp), as a program
# and tavrin.dll see it when they run (tools/stack_guard.cpp). It is set before the first
# function of ours starts, and differs from the word in the file and between two processes. A
# write past a buffer ends the process at once with STATUS_STACK_BUFFER_OVERRUN, before any
# handler of the program's runs or the function returns, whether the function's check or the
# fortified call catches it.
# Windows versions: default only (the guard and its end do not depend on the version)
set -u
fail() { echo "FAIL: $*"; exit 1; }
src=$TAV_ROOT/tests/wine/tools/stack_guard.cpp
build() {  # build EXE [FLAGS...]: the tool, built as the library is
  local exe=$1; shift
  i686-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -fstack-protector-strong "$@" -I"$TAV_ROOT/src" \
    -o "$exe" "$src" "$TAV_ROOT/src/platform/stack_guard.cpp" \
    -static -static-libgcc -static-libstdc++ -Wl,--no-seh -lssp >>build.log 2>&1
}
build guard.exe || { cat build.log; fail "cannot build the tool"; }
build fortified.exe -D_FORTIFY_SOURCE=2 || { cat build.log; fail "cannot build the fortified tool"; }

run() {  # run NAME ARGS...: the tool's output in NAME.out (no \r), its exit status in $rc
  local name=$1; shift
  wine ./guard.exe "$@" >"$name.raw" 2>"$name.err" </dev/null
  rc=$?
  tr -d '\r' <"$name.raw" >"$name.out"
}

# The word the guard starts from, as the file has it, beside the ones two processes got.
word_in_file() {  # word_in_file IMAGE SYMBOL: the initial word of the data symbol, in hex
  "$TAV_PYTHON" - "$@" <<'PY'
import subprocess, sys
import pefile
image, symbol = sys.argv[1], sys.argv[2]
pe = pefile.PE(image)
nm = subprocess.run(["i686-w64-mingw32-nm", image], capture_output=True, text=True, check=True).stdout
va = next(int(line.split()[0], 16) for line in nm.splitlines() if line.endswith(" " + symbol))
rva = va - pe.OPTIONAL_HEADER.ImageBase
print(f"{rva:x} {pe.get_dword_at_rva(rva):08x}")
PY
}

read -r _ initial < <(word_in_file guard.exe ___stack_chk_guard) || fail "no guard in guard.exe"
run one guard; [ "$rc" = 0 ] || fail "guard.exe guard exited with $rc: $(cat one.err)"
run two guard
echo "guard.exe: the file's word $initial, the processes' $(cat one.out) and $(cat two.out)"
[ "$(cat one.out)" != "$initial" ] || fail "the program's guard is still the file's word"
[ "$(cat one.out)" != "$(cat two.out)" ] || fail "two processes got the same guard"

dll=$TAV_MINGW_BUILD/tavrin.dll
read -r rva initial < <(word_in_file "$dll" ___stack_chk_guard) || fail "no guard in $dll"
path=$(winepath -w "$dll" 2>/dev/null)
run dll1 dll "$path" "$rva"; [ "$rc" = 0 ] || fail "cannot read the DLL's guard: $(cat dll1.out dll1.err)"
run dll2 dll "$path" "$rva"
echo "tavrin.dll: the file's word $initial, two loads' $(cat dll1.out) and $(cat dll2.out)"
[ "$(cat dll1.out)" != "$initial" ] || fail "tavrin.dll's guard is still the file's word"
[ "$(cat dll1.out)" != "$(cat dll2.out)" ] || fail "tavrin.dll got the same guard in two processes"

# Within the buffer the function returns; past it the process ends with 0xC0000409, whose low
# byte a Unix exit status keeps (9), having printed no more than that it was about to.
run inside overrun 16
[ "$rc" = 0 ] && [ "$(cat inside.out)" = $'overrunning\nreturned 65' ] || fail "16 bytes into 16: exit $rc, $(cat inside.out)"
for exe in guard.exe fortified.exe; do
  wine "./$exe" overrun 64 >past.raw 2>past.err </dev/null
  rc=$?
  tr -d '\r' <past.raw >past.out
  echo "$exe, 64 bytes into 16: exit $rc, printed: $(tr '\n' ' ' <past.out)"
  [ "$rc" = 9 ] || fail "$exe: the overrun ended with exit $rc, not 0xC0000409 ($(cat past.err))"
  [ "$(cat past.out)" = overrunning ] || fail "$exe: more ran after the overrun: $(cat past.out)"
done
echo "the guard is set before our code runs, and a failed check ends the process at once"
