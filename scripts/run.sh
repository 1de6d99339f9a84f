#!/usr/bin/env bash
# Installs what is missing, builds, and runs the calibration tool (usage below).
set -euo pipefail
start_dir="$(pwd)"
cd "$(dirname "$0")/.."
repo="$(pwd)"
build_dir="${VORNEL_BUILD_DIR:-$repo/build}"

usage() {
  cat <<'EOF'
usage: scripts/run.sh [--sim 'OPTIONS' | --bench] [--console] [DEVICE]
Installs what is missing, builds, and runs the calibration window.

  scripts/run.sh                 against the simulated unit (vornel-sim on a
                                 pseudo-terminal, as COM1)
  scripts/run.sh /dev/ttyUSB0    against a real unit on that device, as COM1
  VORNEL_COM3=/dev/ttyUSB0 scripts/run.sh
                                 a real unit as COM3 (any VORNEL_COMn set: no simulator)

options (for the simulated unit):
  --sim 'OPTIONS'  more options for vornel-sim (vornel-sim --help lists them):
                   --sim '--pointer 0:2250,20000:1350' turns the pointer from
                   225.0 to 135.0 deg in 20 s; --sim '--angle 180 --noise 2'
                   holds it at 180.0 deg with a jitter of 0.2 deg
  --bench          the simulated unit on a simulated bench (vornel-bench-sim
                   --unit): a pressure controller and a current meter on
                   pseudo-terminals of their own, the pointer following the
                   controller's pressure, the meter reading the unit's current
  --console        this terminal becomes the simulated unit's console while the
                   window runs: type its commands (angle 180, pointer
                   0:2250,5000:1800, sweep on 5, silent on, help) and see its
                   replies; with --bench the bench's (controller leak 0.5,
                   meter mute on, status)
  -h, --help       this text

The window keeps its COM port in vornel.ini in the folder this script is started from.
EOF
}

device_arg=""
sim_options=()
console=no
bench=no
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --sim|--sim=*)
      if [ "$1" = --sim ]; then
        [ $# -ge 2 ] || { echo "run.sh: --sim needs the simulator's options" >&2; usage >&2; exit 2; }
        words="$2"
        shift
      else
        words="${1#--sim=}"
      fi
      read -r -a more <<<"$words"
      sim_options+=(${more[@]+"${more[@]}"})
      ;;
    --console) console=yes ;;
    --bench) bench=yes ;;
    -*) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *)
      [ -z "$device_arg" ] || { echo "run.sh: one device at most, not also $1" >&2; usage >&2; exit 2; }
      device_arg="$1"
      ;;
  esac
  shift
done

if [ "$bench" = yes ] && [ ${#sim_options[@]} -gt 0 ]; then
  echo "run.sh: --sim takes vornel-sim's options; --bench runs vornel-bench-sim" >&2
  exit 2
fi

scripts/setup.sh --build-dir "$build_dir"

if [ -n "$device_arg" ]; then
  export VORNEL_COM1="$device_arg"
fi

hardware=no
while IFS='=' read -r name value; do
  case "$name" in
    VORNEL_COM[0-9]|VORNEL_COM1[0-6]) [ -n "$value" ] && hardware=yes ;;
  esac
done < <(env)

if [ "$hardware" = yes ] && { [ ${#sim_options[@]} -gt 0 ] || [ "$console" = yes ] || [ "$bench" = yes ]; }; then
  echo "run.sh: --sim, --bench and --console are for the simulated unit, and a real unit is named" >&2
  exit 2
fi

sim_pid=""
sim_dir=""
echo_pid=""
stop_sim() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  # The console's last replies are shown before it goes (tail ends with the simulator).
  if [ -n "$echo_pid" ]; then wait "$echo_pid" 2>/dev/null || true; fi
  if [ -n "$sim_dir" ]; then rm -rf "$sim_dir"; fi
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

if [ "$hardware" = no ]; then
  sim_dir="$(mktemp -d)"
  # The simulated unit keeps what is written to it between runs. With --console
  # it reads its commands from this script's input.
  if [ "$console" = yes ]; then exec 3<&0; else exec 3</dev/null; fi
  if [ "$bench" = yes ]; then
    # Its first lines name the devices, "ready" ends them.
    "$build_dir/src/instsim/vornel-bench-sim" --unit <&3 >"$sim_dir/out" 2>"$sim_dir/err" &
  else
    "$build_dir/src/sim/vornel-sim" --factory --memory "$build_dir/vornel-sim-unit.mem" \
      ${sim_options[@]+"${sim_options[@]}"} <&3 >"$sim_dir/out" 2>"$sim_dir/err" &
  fi
  sim_pid=$!
  exec 3<&-
  device=""
  for _ in $(seq 1 100); do
    if [ "$bench" = yes ]; then
      if grep -qx ready "$sim_dir/out" 2>/dev/null; then
        device="$(sed -n 's/^unit //p' "$sim_dir/out")"
        break
      fi
    elif [ -s "$sim_dir/out" ]; then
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
  skip=2
  if [ "$bench" = yes ]; then
    echo "Simulated pressure controller on $(sed -n 's/^controller //p' "$sim_dir/out")," \
      "current meter on $(sed -n 's/^meter //p' "$sim_dir/out")"
    skip=$(($(grep -nx ready "$sim_dir/out" | head -n 1 | cut -d: -f1) + 1))
  fi
  if [ "$console" = yes ]; then
    echo "Type the simulated unit's commands here (help lists them); its replies follow."
    tail -n "+$skip" -f --pid="$sim_pid" "$sim_dir/out" &
    echo_pid=$!
  fi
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
