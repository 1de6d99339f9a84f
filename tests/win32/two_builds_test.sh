#!/usr/bin/env bash
# Two Windows builds of one commit, in two build folders and at two times,
# give the same bytes: every file of their deploy folders, and the installer
# and the zip that scripts/package-windows.sh makes from each. Every program
# and DLL in the first folder carries the time SOURCE_DATE_EPOCH gives (0 when
# it is not set) in its PE header, not the time it was linked or stripped.
# A file that differs is named with its first differing bytes.
# Usage: two_builds_test.sh SOURCE_DIR FIRST_DEPLOY SECOND_DEPLOY
set -uo pipefail
src=$(cd "$1" && pwd)
first=$2
second=$3
source "$src/tests/support/checks.sh"
for deploy in "$first" "$second"; do
  [ -d "$deploy" ] || { echo "no deploy folder $deploy" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The header's TimeDateStamp: 4 bytes after "PE\0\0" and the machine and
# section count, at the offset the DOS header names at 0x3C.
pe_time() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu4 -j"$((offset + 8))" -N4 "$1" | tr -d ' '
}

(cd "$first" && find . -type f | sort) >"$work/first"
(cd "$second" && find . -type f | sort) >"$work/second"
diff "$work/first" "$work/second" >&2 || fail "the two deploy folders hold other files"
compared=0
expected_time=${SOURCE_DATE_EPOCH:-0}
while IFS= read -r file; do
  [ -f "$second/$file" ] || continue
  compared=$((compared + 1))
  if ! cmp -s "$first/$file" "$second/$file"; then
    fail "$file differs between the builds: $(cmp -l "$first/$file" "$second/$file" 2>/dev/null | wc -l) bytes, first ones (offset, octal bytes):"
    cmp -l "$first/$file" "$second/$file" 2>/dev/null | head -n 5 >&2
  fi
  case "$file" in
    *.exe | *.dll)
      stamp=$(pe_time "$first/$file")
      [ "$stamp" = "$expected_time" ] || fail "$file carries the time $stamp in its header, not $expected_time"
      ;;
  esac
done <"$work/first"
[ "$compared" -ge 10 ] || fail "only $compared files were compared"

version=$(sed -n 's/^project(vornel_cal VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
for n in 1 2; do
  deploy=$first
  [ "$n" = 2 ] && deploy=$second
  "$src/scripts/package-windows.sh" "$deploy" "$work/out$n" >"$work/out$n.txt" 2>"$work/out$n.err" ||
    { echo "package-windows.sh failed on $deploy: $(cat "$work/out$n.err")" >&2; exit 1; }
done
for name in "vornel-calibration-$version-setup.exe" "vornel-calibration-$version-windows.zip"; do
  [ -s "$work/out1/$name" ] || { fail "no $name was made"; continue; }
  cmp "$work/out1/$name" "$work/out2/$name" >&2 || fail "$name differs between the builds"
done

if [ "$failures" -ne 0 ]; then
  echo "two_builds_test: $failures failures" >&2
  exit 1
fi
echo "two_builds_test: the same bytes twice ($compared files, the installer and the zip)"
