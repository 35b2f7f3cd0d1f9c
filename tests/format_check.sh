#!/bin/bash
# The C and C++ sources under src/, host/, tests/, bench/ and fuzz/ are as clang-format 14
# formats them with the tree's .clang-format. Lists every file it would change, with the diff,
# and fails; `clang-format -i FILE` makes the change. Other versions break lines differently,
# so only version 14 is used.
#
#   tests/format_check.sh
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT" || exit 1

format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "clang-format is missing (scripts/setup installs it)"; echo "FAIL format"; exit 1; }
if ! "$format" --version | grep -qE 'version 14\.'; then
  echo "$format is not version 14: $("$format" --version)"; echo "FAIL format"; exit 1
fi

# Tracked and new files alike, as a build would see them; without git, every file there.
folders=(src host tests bench fuzz)
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${folders[@]}" \
                       | grep -E '\.(c|cc|cpp|h|hpp|inc)$' | while read -r f; do [ -e "$f" ] && echo "$f"; done)
else
  mapfile -t files < <(find "${folders[@]}" -type f -regex '.*\.\(c\|cc\|cpp\|h\|hpp\|inc\)' | sort)
fi

changed=()
for f in "${files[@]}"; do
  if ! out=$("$format" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -); then
    changed+=("$f")
    printf '%s\n' "$out"
  fi
done

if [ ${#changed[@]} -gt 0 ]; then
  echo "clang-format would change ${#changed[@]} of ${#files[@]} sources: ${changed[*]}"
  echo "(run: clang-format -i ${changed[*]})"
  echo "FAIL format"
  exit 1
fi
echo "${#files[@]} sources as clang-format writes them"
echo "PASS format"
