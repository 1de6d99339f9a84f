#!/usr/bin/env bash
# Figures, not a test: how the window paces its frames when it reads a unit
# (vornel-sim --factory), on Linux and, where build-win/deploy/ holds the
# Windows build, under wine. A relay between the window and the simulated unit
# (bench/wire_relay.py) notes when each frame and reply went by; printed are
# the pages read, the Read's whole time, the time between a page-read frame's
# characters and from the end of a reply to the next page-read frame (median
# and worst), which on a Windows PC with its default 15.6 ms timer tick would
# grow by half.
# Usage: scripts/window-pacing.sh [linux|windows]   (default: both that are built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
which="${1:-both}"
scripts/install-missing.sh python3 >&2

work=$(mktemp -d)
sim_pid=
relay_pid=
cleanup() {
  [ -n "$relay_pid" ] && kill "$relay_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  if [ -n "${WINEPREFIX:-}" ]; then
    rm -f "$WINEPREFIX/dosdevices/com9"
    wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The simulated unit behind the relay; the window opens $1.
start_rig() {
  coproc SIM { exec build/src/sim/vornel-sim --factory; }
  sim_pid=$SIM_PID
  local device
  read -r -t 10 device <&"${SIM[0]}"
  python3 bench/wire_relay.py "$device" "$1" "$work/wire.log" >"$work/relay.out" &
  relay_pid=$!
  for _ in $(seq 100); do
    grep -qx ready "$work/relay.out" && return 0
    sleep 0.1
  done
  echo "window-pacing: the relay did not start" >&2
  exit 1
}
stop_rig() {
  kill -TERM "$relay_pid"
  wait "$relay_pid" 2>/dev/null || true
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  relay_pid= sim_pid=
}

# One line of figures from the relay's log.
figures() {
  python3 - "$work/wire.log" "$1" <<'EOF'
import ast, re, statistics, sys
page = re.compile(r"S[0-9A-F]{2}CF[0-9A-F]{2}R10P\?")
last_unit = None
gaps, chars, first, end, in_page = [], [], None, None, False
for line in open(sys.argv[1]):
    who, began, at, text = line.split(" ", 3)
    began, at = float(began), float(at)
    if who == "unit":
        last_unit = at
        if in_page:
            end = at
        continue
    in_page = bool(page.search(text))
    if not in_page:
        continue
    length = len(ast.literal_eval(text))
    chars.append((at - began) * 1000 / (length - 1))
    if first is None:
        first = began
    elif last_unit is not None:
        gaps.append((began - last_unit) * 1000)
if not gaps:
    sys.exit("window-pacing: no page reads on the wire")
# The Read ends with its last page's reply, before the status polls go on.
print("%-6s %2d pages in %.2f s; a page-read frame's characters %.1f ms apart (median; worst frame %.1f ms);"
      " its first character %.1f ms after the last reply (median; worst %.1f ms)"
      % (sys.argv[2], len(gaps) + 1, end - first, statistics.median(chars), max(chars),
         statistics.median(gaps), max(gaps)))
EOF
}

ran=0
if [ "$which" != windows ]; then
  [ -x build/src/app/vornel-cal ] && [ -x build/src/sim/vornel-sim ] || scripts/setup.sh >&2
  mkdir -p "$work/linux"
  start_rig "$work/com1"
  (cd "$work/linux" && VORNEL_COM1="$work/com1" QT_QPA_PLATFORM=offscreen \
    "$root/build/src/app/vornel-cal" --screenshot-curve "$work/linux/curve.png" >"$work/window.out" 2>&1) ||
    { echo "window-pacing: the window failed:" >&2; cat "$work/window.out" >&2; exit 1; }
  stop_rig
  figures Linux
  ran=1
fi
if [ "$which" != linux ] && [ -x build-win/deploy/vornel-cal.exe ] && [ -z "${VORNEL_UNDER_XVFB:-}" ]; then
  # wine's desktop takes the display its server starts with: the whole run
  # goes under one Xvfb.
  scripts/install-missing.sh xvfb xauth wine wine64 >&2
  VORNEL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" windows
  ran=1
elif [ "$which" != linux ] && [ -x build-win/deploy/vornel-cal.exe ]; then
  export WINEPREFIX=$root/build-win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1 || true
  wineserver -p 2>/dev/null || true
  scripts/wine-com-links.sh all
  mkdir -p "$work/windows"
  printf '[COM SETTINGS]\r\nCOM PORT=9\r\n' >"$work/windows/vornel.ini"
  start_rig "$work/com9"
  ln -sfn "$(readlink "$work/com9")" "$WINEPREFIX/dosdevices/com9"
  scripts/wine-com-links.sh tty
  scripts/wine-com-links.sh check
  (cd "$work/windows" && wine "$root/build-win/deploy/vornel-cal.exe" \
    -platform windows:fontengine=freetype --screenshot-curve "$(winepath -w "$work/windows/curve.png")" \
    </dev/null >"$work/window.out" 2>&1) || { echo "window-pacing: the window under wine failed:" >&2; cat "$work/window.out" >&2; exit 1; }
  stop_rig
  figures "wine"
  ran=1
fi
[ "$ran" = 1 ] || { echo "window-pacing: nothing built to measure ($which)" >&2; exit 1; }
