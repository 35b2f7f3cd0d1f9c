# The version is written once, as the project's version in CMakeLists.txt: tavhost.exe --version
# says it, and the version resources of tavrin.dll and tavhost.exe carry it, as numbers and as text.
# Their LegalCopyright is the licence's holder line, and the diagnostic DLL's description says that
# it is the diagnostic build, which Explorer's Properties show: the product's does not.
# Windows versions: default only (reads the files)
# 64-bit prefix: left out (reads the files)
set -u
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$TAV_MINGW_BUILD/CMakeCache.txt")
[ -n "$version" ] || { echo "no CMAKE_PROJECT_VERSION in $TAV_MINGW_BUILD/CMakeCache.txt"; exit 1; }
copyright=$(grep -m 1 '^Copyright ' "$TAV_ROOT/LICENSE")
[ -n "$copyright" ] || { echo "LICENSE has no Copyright line"; exit 1; }
ok=0
# shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
said=$($TAVHOST --version </dev/null 2>err.txt | tr -d '\r')
[ "$said" = "tavhost $version" ] || { echo "tavhost.exe --version said '$said', not 'tavhost $version'"; cat err.txt; ok=1; }

# One file a line: the file, and whether it is the diagnostic build.
while read -r file diagnostic; do
  # The fixed part (after its signature FEEF04BD: structure version, then the file version as
  # two double words) and the texts (UTF-16, 32-bit aligned), one a line.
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
print(text("LegalCopyright"))
print(text("FileDescription"))
PY
)
  name=${file#"$TAV_ROOT"/}
  { read -r numbers; read -r legal; read -r description; } <<<"$got"
  [ "$numbers" = "$version.0 $version $version" ] || { echo "$name: version resource '$numbers', not '$version.0 $version $version'"; ok=1; }
  [ "$legal" = "$copyright" ] || { echo "$name: LegalCopyright '$legal', not the licence's '$copyright'"; ok=1; }
  case $description in
    *"diagnostic build"*) [ "$diagnostic" = yes ] || { echo "$name: the product's description says '$description'"; ok=1; } ;;
    *) [ "$diagnostic" = no ] || { echo "$name: the diagnostic DLL's description says '$description'"; ok=1; } ;;
  esac
done <<FILES
$TAV_MINGW_BUILD/tavrin.dll no
$TAV_MINGW_BUILD/host/tavhost.exe no
$TAV_MINGW_TRACE_BUILD/tavrin.dll yes
FILES
exit $ok
