# The vector kernels of tavrin.dll call none of msvcrt's memory and string functions
# (tests/engine_calls.sh says why).
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the file only)
set -u
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
sh "$TAV_ROOT/tests/engine_calls.sh" "$objdump" "$TAV_MINGW_BUILD/tavrin.dll"
