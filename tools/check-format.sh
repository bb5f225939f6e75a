#!/usr/bin/env bash
# Lists every C and C++ source of the tree that clang-format would write otherwise (.clang-format).
# Usage: tools/check-format.sh [clang-format]; exits 1 and names the files when one differs.
set -uo pipefail
cd "$(dirname "$0")/.."
format=${1:-clang-format}
mapfile -d '' files < <(find . \( -path ./.git -o -path './build*' \) -prune -o -type f \
  \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.ipp' \) -print0)
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$format" --dry-run 2>&1 |
  sed -n 's/^\(\.\/[^:]*\):[0-9]*:[0-9]*: .*-Wclang-format-violations.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  printf 'Not formatted (clang-format -i FILE, or git clang-format for changed lines):\n%s\n' "$bad"
  exit 1
fi
echo "${#files[@]} sources formatted"
