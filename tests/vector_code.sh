#!/bin/sh
# Only the AVX2 path's code may use what a processor of the baseline can lack. Everything else
# the library runs, the SSE2 path too, holds no VEX-encoded instruction (AVX, AVX2 and the BMI
# instructions on general registers) and no POPCNT or LZCNT: those stand only in functions of
# tav::avx2, which run where the processor has AVX2 (avx2.cpp says how its source is built
# so). TZCNT may stand anywhere: compilers write it for the trailing zeros of a number that is
# not 0, which a processor without it runs as BSF, with the same result.
# This finds every function that holds one, in the library and in the objects it is linked
# from, and fails on any outside tav::avx2: in an object too, since the linker may keep an
# object's copy of an inline function. The library must hold some in tav::avx2, or it is not
# the library this thinks it is.
# usage: vector_code.sh OBJDUMP LIBRARY [OBJECT...]
objdump=$1
shift
lib=$1
status=0
for file in "$@"; do
  "$objdump" -d --no-show-raw-insn "$file" >vector_code.dump 2>/dev/null || { echo "objdump failed on $file"; exit 1; }
  # The names as the compiler wrote them: those of tav::avx2 start _ZN3tav4avx2 (_ZZN for a
  # lambda in one of its functions), with one more underscore on Windows, whatever they
  # return. A label that starts with a period is data the disassembler walked through (mingw
  # keeps exception tables in .text), not a function.
  awk -v file="$file" -v library="$lib" '
    /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
    /^ *[0-9a-f]+:\t/ {
      n = split($0, part, "\t"); if (n < 2) next
      split(part[2], word, " "); m = word[1]
      if ((m ~ /^v/ && m !~ /^ver[rw]$/) || m ~ /^(popcnt|lzcnt|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)$/) {
        if (name ~ /^_?_ZZ?N3tav4avx2/) wide++
        else if (name !~ /^\./ && !(name in found)) found[name] = m
      }
    }
    END {
      bad = 0
      for (f in found) { g = f; sub(/^__Z/, "_Z", g); printf "%s: %s holds %s, outside tav::avx2\n", file, g, found[f] | "c++filt"; bad = 1 }
      if (file == library && wide == 0) { printf "%s: no function of tav::avx2 holds an AVX2 instruction: is this the library?\n", file; bad = 1 }
      exit bad
    }' vector_code.dump || status=1
done
rm -f vector_code.dump
exit $status
