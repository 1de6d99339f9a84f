#!/usr/bin/env python3
"""Passes bytes between a tool and vornel-sim through a pseudo-terminal of its
own and notes when each frame and reply went by, for the pacing figures of
scripts/window-pacing.sh.

Usage: wire_relay.py SIM_DEVICE LINK_PATH LOG
Makes LINK_PATH a symbolic link to its own pseudo-terminal (the tool opens
that), prints "ready" and relays until SIGTERM; then writes LOG: one line per
frame the tool sent ("tool <first> <last> <text>") and per reply line the unit
gave ("unit <first> <last> <text>"), the seconds of a monotonic clock when the
first and the last character arrived.
"""
import os
import pty
import select
import signal
import sys
import time
import tty


def main():
    sim_path, link_path, log_path = sys.argv[1:4]
    sim = os.open(sim_path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(sim)
    tool, tool_side = pty.openpty()
    # Kept open here as well, so that the tool closing its end is no hang-up.
    tty.setraw(tool_side)
    if os.path.lexists(link_path):
        os.unlink(link_path)
    os.symlink(os.ttyname(tool_side), link_path)

    lines = []
    pending = {"tool": b"", "unit": b""}
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    print("ready", flush=True)

    started = {"tool": None, "unit": None}

    def note(who, data, ends):
        now = time.monotonic()
        for byte in data:
            if not pending[who]:
                started[who] = now
            pending[who] += bytes([byte])
            if bytes([byte]) in ends:
                lines.append("%s %.6f %.6f %r" % (who, started[who], now, pending[who].decode("latin-1")))
                pending[who] = b""

    while not stop:
        try:
            ready, _, _ = select.select([tool, sim], [], [], 0.2)
        except InterruptedError:
            continue
        if tool in ready:
            data = os.read(tool, 4096)
            os.write(sim, data)
            note("tool", data, (b"?",))
        if sim in ready:
            data = os.read(sim, 4096)
            if not data:
                break
            os.write(tool, data)
            note("unit", data, (b"\n",))
    with open(log_path, "w") as log:
        log.write("\n".join(lines) + "\n")
    os.unlink(link_path)


if __name__ == "__main__":
    main()
