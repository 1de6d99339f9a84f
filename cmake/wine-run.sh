#!/usr/bin/env bash
# Runs a Windows program under wine for ctest. When wine's own client lost its
# server ("wine client error: ... Connection reset by peer"), the failure is
# wine's, not the program's: it is run once more, with the prefix's server
# started again and kept. Any other failure is the program's and stands.
set -u
log=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 125
trap 'rm -f "$log"' EXIT
status=0
for attempt in 1 2; do
  wine "$@" 2>"$log"
  status=$?
  if [ "$status" -ne 0 ] && [ "$attempt" = 1 ] && grep -q '^wine client error' "$log"; then
    cat "$log" >&2
    echo "wine-run: wine lost its server; running $1 once more" >&2
    wineserver -p 2>/dev/null || true
    continue
  fi
  break
done
cat "$log" >&2
exit "$status"
