# The prefix claims the Windows version the run asked for (TAV_WINDOWS_VERSION: winxp, win7, win81
# or win10; empty for the prefix's own): the same checks under each version see a different system.
set -u
asked=${TAV_WINDOWS_VERSION:-}
ver=$(wine cmd /c ver </dev/null 2>/dev/null | tr -d '\r' | grep -i windows)
case $asked in
  winxp) want='Windows 5\.1\.' ;;
  win7) want='Windows 6\.1\.' ;;
  win81) want='Windows 6\.3\.' ;;
  win10) want='Windows 10\.0\.' ;;
  "") want='Windows [0-9]'; asked="the prefix's own" ;;
  *) echo "unknown TAV_WINDOWS_VERSION $asked"; exit 1 ;;
esac
echo "$ver" | grep -q "$want" || { echo "as $asked: '$ver'"; exit 1; }
