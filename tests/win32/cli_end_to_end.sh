#!/usr/bin/env bash
# vornel-cli.exe under wine against the Linux vornel-sim, beside the Linux
# vornel-cli doing the same: status, read and write must give the same output,
# the same .cal files and the same unit memory; a unit that hangs up mid-run
# must end the .exe with the lost-line status (5).
# Usage: cli_end_to_end.sh LINUX_BUILD WINDOWS_BUILD COM_NUMBER
# Needs WINEPREFIX (a prefix of our own; its wineserver already running).
# COM_NUMBER is mapped to the simulator's pseudo-terminal in that prefix only
# (never wine's default COM1/COM2: /dev/ttyS0 may be the kernel console).
set -euo pipefail
linux_build=$1
windows_build=$2
com=$3
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set" >&2; exit 2; }
linux_cli=$linux_build/src/cli/vornel-cli
sim=$linux_build/src/sim/vornel-sim
exe=$windows_build/src/cli/vornel-cli.exe
for program in "$linux_cli" "$sim" "$exe"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "missing: $program" >&2; exit 2; }
done
work=$(mktemp -d)
com_link=$WINEPREFIX/dosdevices/com$com
sim_pid=
failures=0

stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=
}
cleanup() {
  stop_sim
  rm -f "$com_link" "$WINEPREFIX/dosdevices/com20"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Starts a factory unit keeping its memory in $1; sets `device` and `sim_pid`.
start_sim() {
  coproc SIM { exec "$sim" --factory --memory "$1"; }
  sim_pid=$SIM_PID
  device=
  read -r -t 10 device <&"${SIM[0]}" || true
  case "$device" in /dev/pts/*) ;; *) echo "vornel-sim gave no pseudo-terminal: '$device'" >&2; exit 1 ;; esac
}

# Runs one system's vornel-cli in its folder: run OS ARGS...; output in $work/OS/*.out.
run() {
  local os=$1
  shift
  local status=0
  if [ "$os" = linux ]; then
    (cd "$work/linux" && "$linux_cli" "$@" --port "$device" >>cli.out 2>>cli.err) || status=$?
  else
    (cd "$work/windows" && wine "$exe" "$@" --port "COM$com" </dev/null >>cli.out 2>>cli.err) || status=$?
  fi
  echo "$status"
}

# One whole session on one system: status, read, write of an edited file, read back.
session() {
  local os=$1
  mkdir -p "$work/$os"
  start_sim "$work/$os/unit.mem"
  if [ "$os" = windows ]; then ln -sfn "$device" "$com_link"; fi
  local status
  status=$(run "$os" status)
  [ "$status" = 0 ] || fail "$os status: exit $status: $(cat "$work/$os/cli.err")"
  status=$(run "$os" read factory.cal)
  [ "$status" = 0 ] || fail "$os read: exit $status: $(cat "$work/$os/cli.err")"
  # To standard output: the file's CR LF and lone CR must come through as they are.
  status=$(run "$os" read -)
  [ "$status" = 0 ] || fail "$os read -: exit $status: $(cat "$work/$os/cli.err")"
  # A calibration of our own: texts, a damping time and a relay point changed.
  sed -e 's/SERIAL_NO=\r/SERIAL_NO=E2E-0042\r/' -e 's/TYPE=\r/TYPE=G100\r/' -e 's/TIME_1=10\r/TIME_1=25\r/' \
    -e 's/SWITCH_1_POS=675\r/SWITCH_1_POS=900\r/' "$work/$os/factory.cal" >"$work/$os/edited.cal"
  # The file names the unit anew (it came without a serial number or type).
  status=$(run "$os" write edited.cal --new-identity)
  [ "$status" = 0 ] || fail "$os write: exit $status: $(cat "$work/$os/cli.err")"
  status=$(run "$os" read written.cal)
  [ "$status" = 0 ] || fail "$os read after write: exit $status: $(cat "$work/$os/cli.err")"
  stop_sim  # saves the unit's memory
  rm -f "$com_link"
}

session linux
session windows

for file in cli.out factory.cal edited.cal written.cal unit.mem; do
  cmp -s "$work/linux/$file" "$work/windows/$file" || {
    fail "$file differs between the Linux and the Windows run"
    diff <(od -c "$work/linux/$file") <(od -c "$work/windows/$file") | head -20 >&2 || true
  }
done
grep -q 'SERIAL_NO=E2E-0042' "$work/windows/written.cal" || fail "the unit did not take the edited file"
grep -q 'Status: Online' "$work/windows/cli.out" || fail "no status line from vornel-cli.exe"

# A hang-up while the .exe watches the unit: the lost-line status, 5.
mkdir -p "$work/hangup"
start_sim "$work/hangup/unit.mem"
ln -sfn "$device" "$com_link"
(cd "$work/hangup" && exec timeout 120 wine "$exe" status --watch --port "COM$com" </dev/null >watch.out 2>watch.err) &
watch_pid=$!
for _ in $(seq 300); do  # the first status line, for at most 30 s
  grep -q 'Status: Online' "$work/hangup/watch.out" 2>/dev/null && break
  sleep 0.1
done
grep -q 'Status: Online' "$work/hangup/watch.out" || fail "vornel-cli.exe status --watch printed no status"
kill -KILL "$sim_pid"  # the unit's side of the line closes at once
wait "$sim_pid" 2>/dev/null || true
sim_pid=
watch_status=0
wait "$watch_pid" || watch_status=$?
[ "$watch_status" = 5 ] || fail "hang-up: vornel-cli.exe ended with $watch_status, not 5: $(cat "$work/hangup/watch.err")"

# A port Windows numbered above COM16 (a USB adapter made COM20) is taken as it is.
high_link=$WINEPREFIX/dosdevices/com20
mkdir -p "$work/high"
start_sim "$work/high/unit.mem"
ln -sfn "$device" "$high_link"
high_status=0
(cd "$work/high" && wine "$exe" status --port COM20 </dev/null >status.out 2>status.err) || high_status=$?
[ "$high_status" = 0 ] || fail "status --port COM20: exit $high_status: $(cat "$work/high/status.err")"
grep -q 'Status: Online' "$work/high/status.out" || fail "vornel-cli.exe status --port COM20 printed no status"
stop_sim
rm -f "$high_link"

if [ "$failures" -gt 0 ]; then
  echo "cli end to end: $failures failure(s)" >&2
  exit 1
fi
echo "cli end to end: status, read and write as on Linux; a hang-up ends with 5; COM20 opens"
