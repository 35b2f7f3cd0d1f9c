#!/bin/sh
# The library computes in floating point on the x87 unit alone, as it always has: TAVRIN's
# scales must come out bit for bit the same. SSE2 is on for the integer vector code, and a
# compiler left to itself uses SSE for a conversion or a pair of them; this finds any scalar
# or vector floating-point arithmetic or conversion of SSE or AVX in the machine code.
# usage: float_code.sh LIBRARY [OBJDUMP]
lib=$1
objdump=${2:-objdump}
"$objdump" -d --no-show-raw-insn "$lib" >float_code.dump 2>/dev/null || { echo "objdump failed on $lib"; exit 1; }
pattern='[[:space:]](v?(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|hadd|hsub|addsub|round|dp|fmadd[0-9]*|fmsub[0-9]*)(sd|ss|pd|ps)|v?u?comis[sd]|v?cvt[a-z0-9]*)[[:space:]]'
if grep -E "$pattern" float_code.dump >float_code.found; then
  echo "$lib has SSE or AVX floating-point instructions:"
  head -n 20 float_code.found
  exit 1
fi
grep -qE '[[:space:]]f(ld|mul|add|div)' float_code.dump || { echo "no x87 arithmetic found in $lib: is this the library?"; exit 1; }
rm -f float_code.dump float_code.found
