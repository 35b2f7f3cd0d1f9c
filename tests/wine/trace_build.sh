# shellcheck shell=bash
# The product DLL carries nothing of the diagnostic trace (it does not even import
# OutputDebugStringA); the diagnostic DLL carries all of it.
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the files only)
set -u
ok=0
sh "$TAV_ROOT/tests/trace_build.sh" "$TAV_MINGW_BUILD/tavrin.dll" absent || ok=1
sh "$TAV_ROOT/tests/trace_build.sh" "$TAV_MINGW_TRACE_BUILD/tavrin.dll" present || ok=1
exit $ok
