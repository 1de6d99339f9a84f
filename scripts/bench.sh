#!/usr/bin/env bash
# Benchmarks that print figures (not timed tests): transfer times over a
# pseudo-terminal at real 10 ms ticks against their tick budget, and the
# running vornel-cal's processor use, peak memory and time to its first
# status frame, and what the line monitor's trace adds to a tick;
# `vornel-cli log --verify` over 100 000 events; the
# calibration history's due list, one unit's jobs and drift and an import of
# 100 000 log events on a generated history of 100 000 units and 1 000 000 jobs
# (made once in BUILD/bench-history, a few GB; the first run takes minutes),
# a push of 10 000 events and the plant's due list over 100 000 units on a
# throw-away PostgreSQL server on the loopback,
# and the window's start with that history. Prints a table: figure, value, goal, met.
# Usage: scripts/bench.sh [--build-dir DIR]   (default build/, RelWithDebInfo)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
[ "${1:-}" = "--build-dir" ] && build="$2"
[ -f "$build/build.ninja" ] || scripts/setup.sh --build-dir "$build"
targets=(vornel-sim vornel-bench-transfer vornel-bench-trace vornel-bench-log vornel-bench-history vornel-bench-plant)
have_app=0
if cmake --build "$build" --target help 2>/dev/null | grep "vornel-bench-app" >/dev/null; then
  targets+=(vornel-cal vornel-bench-app)
  have_app=1
fi
cmake --build "$build" --target "${targets[@]}" >/dev/null

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
"$build/bench/vornel-bench-transfer" --repeat 3 >>"$rows" || status=1
"$build/bench/vornel-bench-trace" >>"$rows" || status=1
"$build/bench/vornel-bench-log" --events 100000 >>"$rows" || status=1
"$build/bench/vornel-bench-history" --dir "$build/bench-history" >>"$rows" || status=1
"$build/bench/vornel-bench-plant" --events 10000 --units 100000 >>"$rows" || status=1
if [ $have_app -eq 1 ]; then
  "$build/bench/vornel-bench-app" --seconds 10 --windows 3 --starts 5 >>"$rows" || status=1
  "$build/bench/vornel-bench-app" --starts 5 --state "$build/bench-history/state" >>"$rows" || status=1
else
  echo "vornel-cal is not built here (VORNEL_BUILD_UI=OFF?): its figures are left out" >&2
fi

{
  printf 'figure\tvalue\tgoal\tmet\n'
  printf -- '------\t-----\t----\t---\n'
  cat "$rows"
} | column -t -s $'\t'
if grep -q $'\tno$' "$rows"; then
  echo "some goals were missed (see the met column)"
fi
exit $status
