#!/usr/bin/env bash
# Fault-injection soak: the link against vornel-sim over a pseudo-terminal at
# real 10 ms ticks, with a share of spoiled replies and occasional hang-ups.
# Usage: scripts/soak.sh [runs-of-each-kind] [share] [seed]
#   e.g. scripts/soak.sh 10 0.1   (10 reads, 10 writes, 10 zero runs, 10 % faults)
# Exits non-zero on a mismatch between the unit's memory and the record, or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
share="${2:-0.05}"
seed="${3:-$RANDOM}"
build=build
[ -x "$build/bench/vornel-soak" ] || scripts/setup.sh
cmake --build "$build" --target vornel-soak vornel-sim >/dev/null
exec "$build/bench/vornel-soak" --reads "$runs" --writes "$runs" --zeros "$runs" --share "$share" --seed "$seed" \
  --hangups 0.3 --run-deadline 600
