#!/usr/bin/env bash
# Makes docs/main-window.png: the main window connected to the simulated unit,
# drawn without a display (Qt's offscreen platform). Rerun after layout changes.
# Without an OUTPUT it also makes docs/transfer-curve.png and docs/line-monitor.png:
# the unit is given the demonstration table docs/demo-gauge.cal (vornel-cli write),
# and the tool reads it before it opens the curve or the line monitor.
# Usage: scripts/screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
all_pictures=0
[ $# -eq 0 ] && all_pictures=1
output="${1:-$repo/docs/main-window.png}"
case "$output" in /*) ;; *) output="$repo/$output" ;; esac

build_dir="${VORNEL_BUILD_DIR:-$repo/build}"
scripts/setup.sh --build-dir "$build_dir"

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build_dir/src/sim/vornel-sim" --factory --angle 100 </dev/null >"$work/out" 2>"$work/err" &
sim_pid=$!
device=""
for _ in $(seq 1 100); do
  if [ -s "$work/out" ]; then
    device="$(head -n 1 "$work/out")"
    break
  fi
  sleep 0.1
done
if [ -z "$device" ]; then
  echo "The simulated unit did not start:" >&2
  cat "$work/err" >&2
  exit 1
fi

mkdir -p "$(dirname "$output")"
# Its settings file goes to the scratch folder, not into the repository.
(cd "$work" && QT_QPA_PLATFORM=offscreen VORNEL_COM1="$device" "$build_dir/src/app/vornel-cal" --screenshot "$output")
echo "Wrote $output"
[ "$all_pictures" -eq 1 ] || exit 0

"$build_dir/src/cli/vornel-cli" write "$repo/docs/demo-gauge.cal" --new-identity --port "$device" >/dev/null
for view in curve monitor; do
  case "$view" in
    curve) picture="$repo/docs/transfer-curve.png" ;;
    monitor) picture="$repo/docs/line-monitor.png" ;;
  esac
  (cd "$work" && QT_QPA_PLATFORM=offscreen VORNEL_COM1="$device" \
    "$build_dir/src/app/vornel-cal" "--screenshot-$view" "$picture")
  echo "Wrote $picture"
done
