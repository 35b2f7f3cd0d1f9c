#!/bin/sh
# tavhost's own command line: asked with --help, the usage goes to standard output and the exit
# status is 0; a command line it cannot take gets the usage on standard error and exit status 2.
# usage: tavhost_usage.sh TAVHOST
tavhost=$1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
ok=0
# One case a line: the exit status, the stream that must hold the usage, the arguments.
while read -r want stream args; do
  # shellcheck disable=SC2086  # the arguments are words
  "$tavhost" $args >"$scratch/out" 2>"$scratch/err" </dev/null
  rc=$?
  other=err
  [ "$stream" = err ] && other=out
  if [ "$rc" != "$want" ] || ! grep -q '^usage: tavhost ' "$scratch/$stream" || [ -s "$scratch/$other" ]; then
    echo "tavhost $args: exit $rc (want $want), the usage wanted on standard $stream alone; it printed:"
    sed 's/^/  out: /' "$scratch/out"
    sed 's/^/  err: /' "$scratch/err"
    ok=1
  fi
done <<'CASES'
0 out --help
2 err --nonsense
2 err --library
2 err --help --check-handles
2 err --version --help
2 err one.tav two.tav
CASES
exit $ok
