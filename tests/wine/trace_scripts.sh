# shellcheck shell=bash
# The script tests with the diagnostic DLL: every result as with the product, the lines written
# to the debug channel meanwhile. (The product DLL's runs cover the Windows versions.)
# Windows versions: default only
set -u
ok=0
exe=$TAV_MINGW_TRACE_BUILD/host/tavhost.exe
[ -f "$exe" ] || { echo "$exe is missing (cmake --preset mingw-trace && cmake --build build/mingw-trace)"; exit 1; }
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >tavhost
chmod +x tavhost
export WINEDEBUG=-all,+debugstr
for script in "$TAV_ROOT"/tests/scripts/*.tav "$TAV_ROOT"/tests/wine/*.tav; do
  head -n 1 "$script" | tr -d '\r' | grep -qiE '^[[:space:]]*\*[[:space:]]*native-only' && continue
  name=$(basename "$script" .tav)
  if ! bash "$TAV_ROOT/tests/run-script.sh" "$PWD/tavhost" "$script" "${script%.tav}.expected" >"$name.log" 2>&1; then
    echo "$name, with the diagnostic DLL:"; sed 's/^/    /' "$name.log"; ok=1
  fi
done
exit $ok
