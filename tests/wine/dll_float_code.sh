# tavrin.dll computes in floating point on the x87 unit alone (tests/float_code.sh says why).
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the file only)
set -u
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
sh "$TAV_ROOT/tests/float_code.sh" "$TAV_MINGW_BUILD/tavrin.dll" "$objdump"
