#!/usr/bin/env bash
# The window's pacing on the wire: the window reads the unit
# (--screenshot-curve, offscreen) against vornel-sim, whose --tap file is
# watched for each frame's arrival; prints the read's page frames and the time
# between them, against the 10 ms tick. A figure, not a timed test.
# Usage: bench/window_pacing.sh LINUX_BUILD [WINDOWS_BUILD COM_NUMBER]
#   with a Windows build: its vornel-cal.exe under wine (WINEPREFIX set, its
#   server running, Qt's DLLs on WINEPATH and plugins on QT_PLUGIN_PATH), the
#   simulator's pseudo-terminal mapped as COM_NUMBER (never COM1/COM2);
#   without: the Linux vornel-cal on COM1 through VORNEL_COM1.
set -euo pipefail
linux_build=$1
windows_build=${2:-}
com=${3:-9}
work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$windows_build" ] && rm -f "$WINEPREFIX/dosdevices/com$com"
  rm -rf "$work"
}
trap cleanup EXIT
tap=$work/tap
coproc SIM { exec "$linux_build/src/sim/vornel-sim" --factory --tap "$tap"; }
sim_pid=$SIM_PID
read -r -t 10 device <&"${SIM[0]}"
case "$device" in /dev/pts/*) ;; *) echo "vornel-sim gave no pseudo-terminal: '$device'" >&2; exit 1 ;; esac

# Each frame's arrival: the tap file's growth, looked at every half millisecond.
python3 - "$tap" "$work/frames" <<'PY' &
import os, sys, time
tap, out = sys.argv[1], sys.argv[2]
seen, frame, frames = 0, b"", []
deadline = time.monotonic() + 120
while time.monotonic() < deadline and not os.path.exists(out + ".stop"):
    size = os.path.getsize(tap) if os.path.exists(tap) else 0
    if size > seen:
        with open(tap, "rb") as f:
            f.seek(seen)
            data = f.read(size - seen)
        now = time.monotonic()
        seen = size
        for byte in data:
            frame += bytes([byte])
            if byte == ord("?") and not frame.endswith(b"??"):
                frames.append((now, frame.decode("latin-1")))
                frame = b""
    time.sleep(0.0005)
with open(out, "w") as f:
    for t, text in frames:
        f.write("%.4f %s\n" % (t, text.strip()))
PY
watcher=$!

cd "$work"
printf '[COM SETTINGS]\r\nCOM PORT=%s\r\n' "$com" >vornel.ini
if [ -n "$windows_build" ]; then
  ln -sfn "$device" "$WINEPREFIX/dosdevices/com$com"
  QT_QPA_PLATFORM=offscreen wine "$windows_build/src/app/vornel-cal.exe" --screenshot-curve curve.png \
    >/dev/null 2>"$work/cal.err" || { cat "$work/cal.err" >&2; }
  what="vornel-cal.exe under wine"
else
  QT_QPA_PLATFORM=offscreen VORNEL_COM$com="$device" "$linux_build/src/app/vornel-cal" --screenshot-curve curve.png \
    >/dev/null 2>"$work/cal.err" || { cat "$work/cal.err" >&2; }
  what="vornel-cal on Linux"
fi
touch "$work/frames.stop"
wait "$watcher"
python3 - "$work/frames" "$what" <<'PY'
import sys
rows = [line.split(" ", 1) for line in open(sys.argv[1])]
pages = [float(t) for t, text in rows if "CF" in text and text.endswith("R10P?")]
if len(pages) < 2:
    sys.exit("%s: the read's page frames were not seen (%d frames in all)" % (sys.argv[2], len(rows)))
gaps = [b - a for a, b in zip(pages, pages[1:])]
print("%s: %d page frames in %.3f s; between frames %.1f ms on average (min %.1f, max %.1f ms)"
      % (sys.argv[2], len(pages), pages[-1] - pages[0], 1000 * sum(gaps) / len(gaps), 1000 * min(gaps),
         1000 * max(gaps)))
PY
