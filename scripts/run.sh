#!/usr/bin/env bash
# Installs what is missing, builds, and runs the calibration tool.
#
#   scripts/run.sh                 against the simulated unit (started on a pseudo-terminal as COM1)
#   scripts/run.sh /dev/ttyUSB0    against a real unit on that device, as COM1
#   VORNEL_COM3=/dev/ttyUSB0 scripts/run.sh    a real unit as COM3 (any VORNEL_COMn set: no simulator)
#
# The tool keeps its COM port in vornel.ini in the folder this script is started from.
set -euo pipefail
start_dir="$(pwd)"
cd "$(dirname "$0")/.."
repo="$(pwd)"
build_dir="${VORNEL_BUILD_DIR:-$repo/build}"

if [ $# -gt 1 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi

scripts/setup.sh --build-dir "$build_dir"

if [ $# -eq 1 ]; then
  export VORNEL_COM1="$1"
fi

hardware=no
while IFS='=' read -r name value; do
  case "$name" in
    VORNEL_COM[0-9]|VORNEL_COM1[0-6]) [ -n "$value" ] && hardware=yes ;;
  esac
done < <(env)

sim_pid=""
sim_dir=""
stop_sim() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  [ -n "$sim_dir" ] && rm -rf "$sim_dir"
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

if [ "$hardware" = no ]; then
  sim_dir="$(mktemp -d)"
  # The simulated unit keeps what is written to it between runs.
  "$build_dir/src/sim/vornel-sim" --factory --memory "$build_dir/vornel-sim-unit.mem" \
    </dev/null >"$sim_dir/out" 2>"$sim_dir/err" &
  sim_pid=$!
  device=""
  for _ in $(seq 1 100); do
    if [ -s "$sim_dir/out" ]; then
      device="$(head -n 1 "$sim_dir/out")"
      break
    fi
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$device" ]; then
    echo "The simulated unit did not start:" >&2
    cat "$sim_dir/err" >&2
    exit 1
  fi
  echo "Simulated unit on $device (COM1)"
  export VORNEL_COM1="$device"
fi

cd "$start_dir"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  # A console or ssh session: Qt would abort with a cryptic message.
  echo "No display: vornel-cal is a desktop program; start it from a desktop session." >&2
  echo "(scripts/screenshot.sh shows the window as a picture without one; vornel-cli works anywhere.)" >&2
  exit 1
fi
set +e
"$build_dir/src/app/vornel-cal"
status=$?
set -e
exit $status
