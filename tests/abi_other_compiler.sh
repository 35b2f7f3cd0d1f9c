#!/bin/sh
# The binary interface header builds with a compiler of the MSVC family as well as with GCC:
# clang in MSVC mode, freestanding (no MSVC headers on this machine), compiles
# abi_other_compiler.cpp, and the object asks for the entry point under the DLL's
# fast-call name.
# usage: abi_other_compiler.sh CLANG++ LLVM-NM SOURCE-ROOT
set -u
clang=$1 nm=$2 root=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! "$clang" --target=i686-pc-windows-msvc -fms-compatibility -fms-extensions -ffreestanding -std=c++17 \
     -Werror -Wall -Wextra -Wno-unused-parameter -I "$root/src" -c "$root/tests/abi_other_compiler.cpp" \
     -o "$out/abi.obj"; then
  echo "src/bridge/abi.h does not build in MSVC mode"
  exit 1
fi
syms=$("$nm" "$out/abi.obj") || { echo "$nm failed"; exit 1; }
if ! printf '%s\n' "$syms" | grep -qE '^ +U @DispatchAPI@4$'; then
  echo "the object does not call @DispatchAPI@4; its symbols:"
  printf '%s\n' "$syms"
  exit 1
fi
