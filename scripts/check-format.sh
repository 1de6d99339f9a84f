#!/usr/bin/env bash
# Checks that the sources are formatted as .clang-format says (clang-format 14,
# Debian 12's), without changing them; names every file that is not.
# Usage: scripts/check-format.sh [FOLDER...]   (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-missing.sh clang-format

folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(src)
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format.sh: no C++ files in ${folders[*]}" >&2
  exit 2
fi

# One run over all files; a crash or an unknown option in .clang-format is an
# error of its own, not a list of unformatted files.
status=0
report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)" || status=$?
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" |
                           LC_ALL=C sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format.sh: ${#unformatted[@]} of ${#files[@]} files are not formatted as .clang-format says:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Format them with: clang-format -i FILE...   ($(clang-format --version | head -n 1))" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "check-format.sh: clang-format failed (status $status):" >&2
  echo "$report" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted as .clang-format says"
