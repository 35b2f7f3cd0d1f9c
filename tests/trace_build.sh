#!/bin/sh
# Whether a build of the library carries the diagnostic trace. A product build ("absent") holds
# not one symbol or string of it, and a DLL imports neither its sink nor its clock; a diagnostic
# build ("present") holds them all, which shows that the check finds what it looks for.
# usage: trace_build.sh LIBRARY absent|present
lib=$1 want=$2
case $want in absent|present) ;; *) echo "usage: $0 LIBRARY absent|present"; exit 2 ;; esac
[ -f "$lib" ] || { echo "$lib is missing"; exit 1; }

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
case $lib in
  *.dll)
    objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
    "$objdump" -t "$lib" >"$work/symbols" || { echo "objdump failed on $lib"; exit 1; }
    # The names of the import tables' entries: the last word of each line after "DLL Name".
    "$objdump" -p "$lib" | sed -n '/^[[:space:]]*DLL Name:/,$p' | awk '{print $NF}' >"$work/imports"
    ;;
  *)
    nm "$lib" >"$work/symbols" || { echo "nm failed on $lib"; exit 1; }
    : >"$work/imports"
    ;;
esac

ok=0
found() {  # found WHAT yes|no
  if [ "$2" = yes ] && [ "$want" = absent ]; then echo "$lib carries $1"; ok=1; fi
  if [ "$2" = no ] && [ "$want" = present ]; then echo "$lib lacks $1"; ok=1; fi
}
has() { if "$@" >/dev/null; then echo yes; else echo no; fi; }

found "symbols of the trace (tav::trace)" "$(has grep -q _ZN3tav5trace "$work/symbols")"
for text in '(within #' 'dialog error ' ') -> '; do
  found "the text \"$text\"" "$(has grep -a -q -F "$text" "$lib")"
done
case $lib in
  *.dll)
    for name in OutputDebugStringA QueryPerformanceCounter; do
      found "an import of $name" "$(has grep -qx "$name" "$work/imports")"
    done
    ;;
esac
[ "$ok" = 0 ] && echo "$lib: the trace is $want"
exit $ok
