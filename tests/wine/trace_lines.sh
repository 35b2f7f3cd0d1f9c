# shellcheck shell=bash
# The diagnostic DLL's lines, as a debug-output viewer sees them (here Wine's debugstr channel):
# those the command reference shows, on a machine without a printer; the product DLL writes
# none. A cipher call's lines hold neither the key nor the text.
# Windows versions: default only (takes the printers away)
set -u
ok=0
trace_exe=$TAV_MINGW_TRACE_BUILD/host/tavhost.exe
[ -f "$trace_exe" ] || { echo "$trace_exe is missing (cmake --preset mingw-trace && cmake --build build/mingw-trace)"; exit 1; }

# One program each for the examples' runner: wine with the host of one build.
for build in product trace; do
  exe=$TAV_MINGW_BUILD/host/tavhost.exe
  [ "$build" = trace ] && exe=$trace_exe
  printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >"tavhost-$build"
  chmod +x "tavhost-$build"
done

# Pointed at a scheduler that is not there, Wine finds no printer (see print_noprinter.sh); the
# printers come back with the next program that sees the environment's scheduler, below.
examples() {  # examples BUILD [--trace]
  CUPS_SERVER=$PWD/no-scheduler WINEDEBUG=-all,+debugstr \
    "$TAV_PYTHON" "$TAV_ROOT/tests/doc_examples.py" "$PWD/tavhost-$1" "$TAV_ROOT/docs/commands.md" \
    --debugstr --only-traced "${@:2}" >"examples-$1.log" 2>&1
  local rc=$?
  [ "$rc" = 0 ] || { echo "the reference's traced examples, $1 DLL:"; cat "examples-$1.log"; ok=1; }
}
examples trace --trace
examples product

# The cipher: types and lengths only.
key='Qz9#kVw' text='xyzzy plugh fee fie'
printf 's = "%s"\n? ENCRYPT("%s", "%s")\n? DECRYPT(@s, "%s")\n' "$text" "$text" "$key" "$key" >cipher.tav
WINEDEBUG=-all,+debugstr wine "$trace_exe" --check-handles cipher.tav >cipher.out 2>cipher.err </dev/null \
  || { echo "cipher.tav failed"; cat cipher.err; ok=1; }
sed -n 's/.*:debugstr:OutputDebugStringA "\(.*\)\\n"$/\1/p' cipher.err | sed -E 's/\([0-9]+\.[0-9] us\)$/(N us)/' >cipher.lines
cat >cipher.expected <<'LINES'
tavrin #1 ENCRYPT/DECRYPT(C:19, C:7) -> C:19 (N us)
tavrin #2 ENCRYPT/DECRYPT(R, C:7) -> C:19 (N us)
LINES
diff -u cipher.expected cipher.lines || { echo "the cipher's lines differ"; ok=1; }
for secret in "$key" "$text"; do
  for ((i = 0; i + 3 <= ${#secret}; i++)); do
    if grep -q -F -- "${secret:i:3}" cipher.lines; then echo "a cipher line shows \"${secret:i:3}\""; ok=1; fi
  done
done

# The printers back, the PDF printer the default, for the checks after this one.
printf '? 1\n' >back.tav
wine "$TAV_MINGW_BUILD/host/tavhost.exe" back.tav >/dev/null 2>&1 </dev/null
wine reg query 'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows' /v Device </dev/null 2>/dev/null \
  | tr -d '\r' | grep -q 'PDF,wineps.drv,CUPS:PDF' || { echo "the default printer is not PDF again"; ok=1; }
exit $ok
