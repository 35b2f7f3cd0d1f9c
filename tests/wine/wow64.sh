# The prefix is of the kind the run asked for (TAV_WINE_ARCH: win32, the default, or win64): in a
# 64-bit prefix a 32-bit program runs under WoW64, as on 64-bit Windows (the system's 32-bit DLLs
# in syswow64, the processor AMD64 behind the program's x86), and tavhost.exe runs there; in the
# 32-bit one there is no 64-bit side at all.
# Windows versions: default only (the kind of prefix does not change with the version)
set -u
# shellcheck disable=SC2086  # TAVHOST is two words: wine and the program
$TAVHOST "$TAV_ROOT/docs/examples/hello.tav" >hello.out 2>hello.err </dev/null \
  || { cat hello.out hello.err; echo "hello.tav failed"; exit 1; }
[ "$(tr -d '\r' <hello.out)" = 6789 ] || { echo "hello.tav printed: $(cat hello.out)"; exit 1; }
# What a 32-bit program sees: the system's 32-bit command interpreter says it.
case ${TAV_WINE_ARCH:-win32} in
  win64) cmd='C:\windows\syswow64\cmd.exe' want='x86 AMD64' ;;
  win32) cmd='C:\windows\system32\cmd.exe' want='x86 %PROCESSOR_ARCHITEW6432%' ;;
  *) echo "unknown TAV_WINE_ARCH ${TAV_WINE_ARCH}"; exit 1 ;;
esac
seen=$(wine "$cmd" /c 'echo %PROCESSOR_ARCHITECTURE% %PROCESSOR_ARCHITEW6432%' </dev/null 2>cmd.err | tr -d '\r')
echo "${TAV_WINE_ARCH:-win32} prefix: a 32-bit program sees \"$seen\"; tavhost.exe ran hello.tav"
[ "$seen" = "$want" ] || { cat cmd.err; echo "expected \"$want\""; exit 1; }
if [ "${TAV_WINE_ARCH:-win32}" = win64 ]; then
  [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] || { echo "$WINEPREFIX has no syswow64"; exit 1; }
else
  [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ] || { echo "$WINEPREFIX has a syswow64: a 64-bit prefix"; exit 1; }
fi
