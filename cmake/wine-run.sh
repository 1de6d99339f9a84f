#!/usr/bin/env bash
# Runs a Windows program under wine for ctest. Two failures are wine's, not the
# program's, and the program is run once more:
# - wine's own client lost its server ("wine client error: ... Connection reset
#   by peer"): the prefix's server is started again and kept;
# - the program ended with a failure having printed nothing at all: every test
#   program prints before its first test, so it never started (seen about once
#   in 400 starts on a loaded machine, ending within 0.1 s).
# Either is noted in $VORNEL_WINE_RETRY_LOG when set, so the run's summary shows
# it. Any other failure is the program's and stands, as does a second failure.
set -u
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
log=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || { rm -f "$out"; exit 125; }
trap 'rm -f "$out" "$log"' EXIT
here=$(dirname "$0")

start_server() {
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # A new server makes wine's own COM links again (com1 -> /dev/ttyS0, the
  # kernel console here); they lead to a plain file before the program runs.
  "$here/../scripts/wine-com-links.sh" tty >&2 || exit 125
}

note_retry() {
  echo "wine-run: $1; running $2 once more" >&2
  if [ -n "${VORNEL_WINE_RETRY_LOG:-}" ]; then
    echo "$(date -u +%H:%M:%S) $2 ${*:3}: $1" >>"$VORNEL_WINE_RETRY_LOG"
  fi
}

# No server ran for the prefix: start one now.
if [ -n "${WINEPREFIX:-}" ] && wineserver -p 2>/dev/null; then
  start_server
fi
status=0
for attempt in 1 2; do
  wine "$@" >"$out" 2>"$log"
  status=$?
  cat "$out"
  cat "$log" >&2
  [ "$status" -ne 0 ] && [ "$attempt" = 1 ] || break
  if grep -q '^wine client error' "$log"; then
    note_retry "wine lost its server" "$@"
    wineserver -p 2>/dev/null || true
    start_server
  elif [ ! -s "$out" ] && [ ! -s "$log" ]; then
    note_retry "status $status with no output at all, the program never started" "$@"
  else
    break
  fi
done
exit "$status"
