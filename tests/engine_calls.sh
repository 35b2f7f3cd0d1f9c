#!/bin/sh
# The vector kernels (the functions of tav::sse2 and tav::avx2) call none of the C runtime's
# memory and string functions: in tavrin.dll those are msvcrt's, slow under Wine and old on
# Windows, so every loop over a text is the library's own. A compiler makes such a call of a
# byte loop on its own (it made one of a short text's bytes moved one by one into a block),
# and this finds it. The library must hold functions of both, or this is not the library it
# thinks.
# usage: engine_calls.sh OBJDUMP LIBRARY
objdump=$1
lib=$2
"$objdump" -d --no-show-raw-insn "$lib" >engine_calls.dump 2>/dev/null || { echo "objdump failed on $lib"; exit 1; }
# Their names start _ZN3tav4sse2 and _ZN3tav4avx2 (_ZZN for a lambda in one of their functions),
# with one more underscore on Windows; a call goes to memcpy@plt natively, to _memcpy in the DLL.
awk -v file="$lib" '
  /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name)
                         kernel = name ~ /^_?_ZZ?N3tav4(sse2|avx2)/; if (kernel) kernels++; next }
  kernel && /\tcall/ && /<_?(memcpy|memmove|memset|memchr|memcmp|strlen)(@plt)?>/ {
    callee = $NF; gsub(/[<>]/, "", callee); calls[name] = calls[name] " " callee }
  END {
    bad = 0
    for (f in calls) { g = f; sub(/^__Z/, "_Z", g); printf "%s: %s calls%s\n", file, g, calls[f] | "c++filt"; bad = 1 }
    if (kernels == 0) { printf "%s: no function of tav::sse2 or tav::avx2: is this the library?\n", file; bad = 1 }
    exit bad
  }' engine_calls.dump
status=$?
rm -f engine_calls.dump
exit $status
