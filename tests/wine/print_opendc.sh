# shellcheck shell=bash disable=SC2015  # "test && test || fail" fails on either test
# OPENDC and CLOSEDC on Wine's default printer, with and without a variable for the context.
# Windows versions: default only (opens the printer)
set -u
. "$TAV_ROOT/tests/wine/lib/print.bash"

cat >contexts.tav <<'TAV'
? OPENDC()
? CLOSEDC()
? CLOSEDC()
h = 5
? OPENDC(0, @h)
? h
? CLOSEDC()
t = "a text"
? OPENDC(2.5, @t)
? t
? OPENDC(0, 7)
? CLOSEDC()
? OPENDC()
? TAVRIN(0, "", -1)
? CLOSEDC()
TAV
tav contexts.tav
# A context handle is a number of many digits; its value is the system's.
sed -E 's/^-?[0-9]{3,}$/HANDLE/' contexts.out >contexts.seen
mv contexts.seen contexts.out
expect_output contexts <<'OUT'
(none)
-1
-1
(none)
HANDLE
-1
(none)
HANDLE
(none)
-1
(none)
0
-1
OUT
echo "contexts opened, stored and closed"
