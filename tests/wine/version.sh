# The version is written once, as the project's version in CMakeLists.txt: tavhost.exe --version
# says it, and the version resources of tavrin.dll and tavhost.exe carry it, as numbers and as text.
# Windows versions: default only (reads the files)
set -u
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TAV_MINGW_BUILD/CMakeCache.txt")
[ -n "$version" ] || { echo "no CMAKE_PROJECT_VERSION in $TAV_MINGW_BUILD/CMakeCache.txt"; exit 1; }
ok=0
# shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
said=$($TAVHOST --version </dev/null 2>err.txt | tr -d '\r')
[ "$said" = "tavhost $version" ] || { echo "tavhost.exe --version said '$said', not 'tavhost $version'"; cat err.txt; ok=1; }

for file in "$TAV_MINGW_BUILD/tavrin.dll" "$TAV_MINGW_BUILD/host/tavhost.exe"; do
  # The fixed part (after its signature FEEF04BD: structure version, then the file version as
  # two double words) and the "FileVersion" and "ProductVersion" texts (UTF-16, 32-bit aligned).
  got=$("$TAV_PYTHON" - "$file" <<'PY'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource")
ms, ls = struct.unpack_from("<II", data, at + 8)
numbers = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
def text(key):
    k = (key + "\0").encode("utf-16-le")
    i = data.find(k, at)
    if i < 0:
        return "-"
    i += len(k)
    i += (-i) % 4
    end = data.find(b"\0\0", i)
    while end >= 0 and (end - i) % 2:
        end = data.find(b"\0\0", end + 1)
    return data[i:end].decode("utf-16-le")
print(numbers, text("FileVersion"), text("ProductVersion"))
PY
)
  [ "$got" = "$version.0 $version $version" ] || { echo "$(basename "$file"): version resource '$got', not '$version.0 $version $version'"; ok=1; }
done
exit $ok
