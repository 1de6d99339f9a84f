#!/usr/bin/env bash
# Checks src/ with clang-tidy (Debian 12's clang-tidy 14) by the rules of
# .clang-tidy, through the build's compile_commands.json, one process per
# source file in parallel; names every finding once (a header's findings come
# from each file that includes it) and fails when there is one. Qt's moc and
# resource files and the other generated files live in the build folder and
# are left out; so are the other system's files (src/*/win32/ on Linux), which
# the Linux build does not compile.
# Usage: scripts/tidy.sh [-j JOBS] [BUILD_FOLDER]   (default: all cores, build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
if [ "${1:-}" = "-j" ]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "tidy.sh: -j takes a number of jobs, not '${2:-}'" >&2; exit 2; }
  jobs=$2
  shift 2
fi
build=${1:-build}
scripts/install-missing.sh clang-tidy

# The build writes compile_commands.json and the headers it generates, which
# the sources include.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! build_log=$(cmake --build "$build" -j "$jobs" 2>&1); then
  echo "$build_log" >&2
  echo "tidy.sh: the build in $build failed; clang-tidy needs what it generates" >&2
  exit 1
fi

mapfile -t files < <(python3 - "$build/compile_commands.json" "$root/src/" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
print("\n".join(sorted({e["file"] for e in entries if e["file"].startswith(sys.argv[2])})))
PY
)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy.sh: $build/compile_commands.json names no file under src/" >&2
  exit 2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each file's findings into a file of their own; clang-tidy's own failure (a
# file that does not compile, an unknown option) is kept apart from findings.
export out build root
# shellcheck disable=SC2016 # the inner shell expands them, once per file
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 1 sh -c 'n=$(printf %s "$1" | md5sum | cut -c1-16)
    clang-tidy -p "$build" --quiet --header-filter="^$root/src/" "$1" >"$out/$n.txt" 2>"$out/$n.err" ||
      echo "$1" >>"$out/failed"' tidy || true

findings=$(cat "$out"/*.txt | grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' | sed "s|^$root/||" | LC_ALL=C sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "tidy.sh: $(wc -l <<<"$findings") findings in ${#files[@]} files (rules in .clang-tidy)" >&2
  exit 1
fi
if [ -f "$out/failed" ]; then
  echo "tidy.sh: clang-tidy failed on:" >&2
  sed 's/^/  /' "$out/failed" >&2
  cat "$out"/*.err >&2
  exit 1
fi
echo "tidy.sh: ${#files[@]} files checked, no finding"
