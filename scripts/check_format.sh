#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says (clang-format
# --dry-run); names the files that are not. `clang-format -i <file>` formats one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  grep -o '^[^:]*\.\(cc\|h\)' <<<"$out" | sort -u | sed 's/^/not formatted: /'
  exit 1
fi
echo "${#files[@]} files formatted"
