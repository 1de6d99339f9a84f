#!/usr/bin/env bash
# Runs a Windows program under wine for ctest. When wine's own client lost its
# server ("wine client error: ... Connection reset by peer"), the failure is
# wine's, not the program's: it is run once more, with the prefix's server
# started again and kept. Any other failure is the program's and stands.
set -u
log=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -f "$log"' EXIT
here=$(dirname "$0")
# No server ran for the prefix: the one started now makes wine's own COM links
# again (com1 -> /dev/ttyS0, the kernel console here); they lead to a plain file
# before the program runs.
if [ -n "${WINEPREFIX:-}" ] && wineserver -p 2>/dev/null; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
  "$here/../scripts/wine-com-links.sh" tty >&2 || exit 125
fi
status=0
for attempt in 1 2; do
  wine "$@" 2>"$log"
  status=$?
  if [ "$status" -ne 0 ] && [ "$attempt" = 1 ] && grep -q '^wine client error' "$log"; then
    cat "$log" >&2
    echo "wine-run: wine lost its server; running $1 once more" >&2
    wineserver -p 2>/dev/null || true
    wine cmd /c exit </dev/null >/dev/null 2>&1
    "$here/../scripts/wine-com-links.sh" tty >&2 || exit 125
    continue
  fi
  break
done
cat "$log" >&2
exit "$status"
