#!/usr/bin/env bash
# vornel-cli.exe under wine pushing to a real PostgreSQL server on the
# loopback beside the Linux vornel-cli: each station's events (units set,
# written to its own session log) pushed, both at once, the .exe's station
# first offline (a port no server listens on: exit 16, its events queued);
# then the server holds exactly the union of both logs, and the .exe's
# `due --plant` lists both stations' units.
# Usage: plant_push_wine.sh LINUX_BUILD WINDOWS_BUILD LIBPQ_DLL_DIR
# Needs WINEPREFIX (a prefix of our own); libpq.dll is found through WINEPATH.
set -euo pipefail
linux_build=$1
windows_build=$2
libpq_bin=$3
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set" >&2; exit 2; }
linux_cli=$linux_build/src/cli/vornel-cli
exe=$windows_build/src/cli/vornel-cli.exe
pg=/usr/lib/postgresql/15/bin
for program in "$linux_cli" "$exe" "$pg/initdb" "$libpq_bin/libpq.dll"; do
  [ -f "$program" ] || { echo "missing: $program" >&2; exit 2; }
done
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
as=()
[ "$(id -u)" -eq 0 ] && as=(runuser -u nobody --)
cleanup() {
  "${as[@]}" "$pg/pg_ctl" -D "$work/cluster/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server: a cluster of its own, password by SCRAM, on a free loopback port.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
free=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/cluster"
echo "plant-pw" >"$work/cluster/pw"
chmod 755 "$work"
[ "$(id -u)" -eq 0 ] && chown -R nobody "$work/cluster"
"${as[@]}" "$pg/initdb" -D "$work/cluster/data" -U vornel -E UTF8 --no-sync --auth-local=trust \
  --auth-host=scram-sha-256 --pwfile="$work/cluster/pw" >"$work/initdb.log" 2>&1
"${as[@]}" "$pg/pg_ctl" -D "$work/cluster/data" -o "-c listen_addresses=127.0.0.1 -p $port -k $work/cluster" \
  -l "$work/cluster/log" -w start >/dev/null
"${as[@]}" "$pg/psql" -X -q -h "$work/cluster" -p "$port" -U vornel -d postgres -c "CREATE DATABASE plant"
printf '127.0.0.1:*:*:vornel:plant-pw\n' >"$work/pgpass"
chmod 600 "$work/pgpass"
conninfo="host=127.0.0.1 port=$port user=vornel dbname=plant"

export WINEPATH="${WINEPATH:+$WINEPATH;}Z:$libpq_bin"
linux_env=(env XDG_STATE_HOME="$work/linux" PGPASSFILE="$work/pgpass" VORNEL_HISTORY_SERVER="$conninfo")
# The two stations are one computer here: the Linux one writes its log under
# a host name of its own (a UTS namespace; the tests run as root), as a
# second bench would.
linux_station() { unshare --uts sh -c 'hostname LINUX-BENCH && exec "$@"' sh "$@"; }
wine_env=(env PGPASSFILE="Z:$work/pgpass" VORNEL_HISTORY_SERVER="$conninfo")
# The .exe's state folder is the prefix's own: emptied for this run.
wine_state="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Vornel"
rm -rf "$wine_state"

linux_station "${linux_env[@]}" "$linux_cli" units set LX-1 --interval 100 >/dev/null
"${wine_env[@]}" wine "$exe" units set WN-1 --interval 200 >/dev/null
# The .exe's station offline: its events wait.
status=0
env PGPASSFILE="Z:$work/pgpass" VORNEL_HISTORY_SERVER="host=127.0.0.1 port=$free dbname=plant" \
  wine "$exe" history push >"$work/offline.out" 2>"$work/offline.err" || status=$?
[ "$status" = 16 ] || fail "offline push: exit $status, not 16: $(cat "$work/offline.err")"
grep -q "queued: 1 event(s) wait" "$work/offline.err" || fail "offline push did not say what waits: $(cat "$work/offline.err")"
"${wine_env[@]}" wine "$exe" units set WN-2 --interval 300 >/dev/null
linux_station "${linux_env[@]}" "$linux_cli" units set LX-2 --interval 400 >/dev/null
# Both at once.
"${linux_env[@]}" "$linux_cli" history push >"$work/linux.out" 2>"$work/linux.err" &
linux_pid=$!
wine_status=0
"${wine_env[@]}" wine "$exe" history push >"$work/wine.out" 2>"$work/wine.err" || wine_status=$?
linux_status=0
wait "$linux_pid" || linux_status=$?
[ "$linux_status" = 0 ] || fail "Linux push: exit $linux_status: $(cat "$work/linux.err")"
[ "$wine_status" = 0 ] || fail "vornel-cli.exe push: exit $wine_status: $(cat "$work/wine.err")"
grep -q "history push: 2 event(s) of .* pushed to .*; 0 waiting" "$work/wine.out" ||
  fail "vornel-cli.exe push said: $(cat "$work/wine.out")"

# The server's lines against the union of both logs, byte for byte.
"${as[@]}" "$pg/psql" -X -q -A -t -h "$work/cluster" -p "$port" -U vornel -d plant \
  -c "SELECT convert_from(line, 'UTF8') FROM vornel_events ORDER BY convert_from(line, 'UTF8')" >"$work/server.txt"
cat "$work/linux/vornel/session.jsonl" "$wine_state/session.jsonl" | tr -d '\r' | sort >"$work/union.txt"
sort "$work/server.txt" -o "$work/server.txt"
cmp -s "$work/server.txt" "$work/union.txt" || fail "the server's events are not the union of both logs: $(diff "$work/server.txt" "$work/union.txt" | head -5)"
[ "$(wc -l <"$work/union.txt")" = 4 ] || fail "expected 4 events in the two logs, found $(wc -l <"$work/union.txt")"

"${wine_env[@]}" wine "$exe" units list >/dev/null 2>&1 || true
due_status=0
"${wine_env[@]}" wine "$exe" due --plant --within 36600 --format csv >"$work/due.out" 2>"$work/due.err" || due_status=$?
[ "$due_status" = 0 ] || fail "vornel-cli.exe due --plant: exit $due_status: $(cat "$work/due.err")"
for serial in LX-1 LX-2 WN-1 WN-2; do
  grep -q "$serial" "$work/due.out" || fail "vornel-cli.exe due --plant lacks $serial: $(cat "$work/due.out")"
done
if [ "$failures" -ne 0 ]; then
  echo "plant_push_wine: $failures failure(s)"
  exit 1
fi
echo "plant_push_wine: vornel-cli.exe and vornel-cli pushed at once; the server holds the union of both logs"
