#!/usr/bin/env bash
# Every #include "..." in the source tree points down the layers:
#
#   app -> the front ends (term, web) -> the concrete PCs (sim, dos) ->
#       control -> display -> decode -> buffer -> platform
#
# A file may include its own layer and the layers below it, never one above,
# and one front end or concrete platform never another of its rank. System
# headers (<...>) are the freestanding check's business.
#
# usage: check_includes.sh <src dir>   Prints each include that points the
# wrong way and exits 1 if there is any.
set -uo pipefail

src=${1:?usage: check_includes.sh <src dir>}

# The layer of a path below src/, as a rank, and for a front end or a
# concrete PC its name (which ranks the same as the others of its kind but
# may not reach them).
rank_of() {
  case $1 in
    platform/*) echo 0 ;;
    buffer/*) echo 1 ;;
    decode/*) echo 2 ;;
    display/*) echo 3 ;;
    control/*) echo 4 ;;
    sim/* | dos/*) echo 5 ;;
    term/* | web/*) echo 6 ;;
    app/*) echo 7 ;;
    *) echo 9 ;;
  esac
}
part_of() {
  case $1 in
    sim/* | dos/* | term/* | web/*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

status=0
cd "$src" || exit 2
while IFS= read -r file; do
  file=${file#./}
  from=$(rank_of "$file")
  from_part=$(part_of "$file")
  while IFS=: read -r line target; do
    [ -n "$target" ] || continue
    to=$(rank_of "$target")
    to_part=$(part_of "$target")
    if [ "$to" -eq 9 ] || [ "$to" -gt "$from" ] ||
       { [ "$to" -eq "$from" ] && [ -n "$from_part" ] && [ "$from_part" != "$to_part" ]; }; then
      echo "$file:$line: includes \"$target\", which points up or sideways"
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.S' \) | sort)
exit $status
