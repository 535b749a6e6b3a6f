#!/usr/bin/env bash
# Every C++ file of the tree as clang-format (.clang-format at the top)
# would write it; lists the files that are not and fails.
#
# usage: check_format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench -name '*.cpp' -o -name '*.h')
fi
# One run over them all; each place it would change is an error line
# naming its file.
mapfile -t bad < <(clang-format --dry-run -Werror "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not as clang-format writes them (clang-format -i to mend):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files as clang-format writes them"
