#!/bin/sh
# The native library exports its entry point under its plain name: the host finds it with dlsym.
# usage: native_exports.sh LIBTAVRIN.so
lib=$1
syms=$(nm -D --defined-only "$lib") || { echo "nm failed on $lib"; exit 1; }
if ! printf '%s\n' "$syms" | grep -qE '^[0-9a-f]+ T DispatchAPI$'; then
  echo "$lib does not export the function DispatchAPI; its dynamic symbols:"
  printf '%s\n' "$syms"
  exit 1
fi
