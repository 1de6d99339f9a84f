#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one for
# the given time, starting from the seed corpora in fuzz/corpus/. Every input in
# fuzz/regressions/<target>/ is replayed first. Fails on the first crash, leak,
# sanitizer report or broken invariant; the crashing input is kept in
# build-fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_reply fuzz_sequencer fuzz_ini fuzz_calfile fuzz_image fuzz_checkfile fuzz_procedure fuzz_points fuzz_answers fuzz_history fuzz_instruments)

packages=(clang libclang-rt-14-dev cmake ninja-build libssl-dev libsqlite3-dev)
scripts/install-missing.sh "${packages[@]}"

build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNEL_BUILD_UI=OFF -DVORNEL_BUILD_TESTS=OFF -DVORNEL_BUILD_BENCH=OFF -DVORNEL_BUILD_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  seeds="fuzz/corpus/${t#fuzz_}"
  work="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$work" "$findings"
  max_len=4096
  [ "$t" = fuzz_sequencer ] && max_len=16384
  # A check file keeps a 512-digit memory image and a line per point.
  [ "$t" = fuzz_checkfile ] && max_len=16384

  regressions="fuzz/regressions/${t#fuzz_}"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
    echo "== $t: replaying $regressions"
    if ! "$bin" "$regressions"/* >"$findings/regressions.log" 2>&1; then
      echo "FAIL $t: a regression input fails again (see $findings/regressions.log)"
      tail -n 30 "$findings/regressions.log"
      failed+=("$t")
      continue
    fi
  fi

  echo "== $t: ${seconds}s"
  if ! "$bin" "$work" "$seeds" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
      >"$findings/fuzz.log" 2>&1; then
    echo "FAIL $t (log: $findings/fuzz.log, input: $(ls -t "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-* 2>/dev/null | head -n 1))"
    grep -E "invariant broken|ERROR: |runtime error|SUMMARY" "$findings/fuzz.log" | head -n 5 || true
    failed+=("$t")
    continue
  fi
  grep -E "stat::number_of_executed_units|cov: " "$findings/fuzz.log" | tail -n 2 | sed "s/^/   /"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no findings"
