# Only the AVX2 path's functions of tavrin.dll, and of the objects it is linked from, hold AVX2
# instructions (tests/vector_code.sh says why).
# Windows versions: default only (runs no Windows program)
# 64-bit prefix: left out (reads the files only)
set -u
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
objects=$(find "$TAV_MINGW_BUILD/CMakeFiles/tavrin_objects.dir" -name '*.obj' | sort)
[ -n "$objects" ] || { echo "no objects of tavrin.dll under $TAV_MINGW_BUILD"; exit 1; }
# shellcheck disable=SC2086
sh "$TAV_ROOT/tests/vector_code.sh" "$objdump" "$TAV_MINGW_BUILD/tavrin.dll" $objects
