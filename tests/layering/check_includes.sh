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
# Inside the terminal front end the same holds for its rooms:
#
#   the driver and its door (term/*) -> handback/ -> input/, screen/, tty/
#
# and input/ and screen/, which only turn bytes into keys and screens into
# bytes, do no I/O: no system header of reads, writes, descriptors,
# terminals, signals or time (stdio.h they may have, for formatting).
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

# The room of a path inside term/, as a rank; the door (term/*) is above
# them all.
room_rank_of() {
  case $1 in
    term/input/* | term/screen/* | term/tty/*) echo 0 ;;
    term/handback/*) echo 1 ;;
    term/*/*) echo 9 ;;
    *) echo 2 ;;
  esac
}
room_of() {
  case $1 in
    term/*/*) local rest=${1#term/}; echo "${rest%%/*}" ;;
    *) echo "" ;;
  esac
}
io_headers='unistd\.h|fcntl\.h|poll\.h|termios\.h|signal\.h|csignal|time\.h|ctime|sys/.*|iostream|fstream'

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
    elif [ "$from_part" = term ] && [ "$to_part" = term ]; then
      from_room=$(room_rank_of "$file")
      to_room=$(room_rank_of "$target")
      if [ "$to_room" -eq 9 ] || [ "$from_room" -eq 9 ] || [ "$to_room" -gt "$from_room" ] ||
         { [ "$to_room" -eq "$from_room" ] && [ "$(room_of "$file")" != "$(room_of "$target")" ]; }; then
        echo "$file:$line: includes \"$target\", which points up or sideways in term/"
        status=1
      fi
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
  case $file in
    term/input/* | term/screen/*)
      while IFS=: read -r line target; do
        [ -n "$target" ] || continue
        echo "$file:$line: includes <$target>: this room does no I/O"
        status=1
      done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" |
               sed -E 's/^([0-9]+):.*<([^>]+)>.*/\1:\2/' | grep -E "^[0-9]+:($io_headers)\$")
      ;;
  esac
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.S' \) | sort)
exit $status
