#!/usr/bin/env bash
# scripts/install-missing.sh while another program holds the package manager's
# lock: it waits, says for whom, and calls apt-get only once the lock is free,
# with apt's own lock time-out; past VORNEL_APT_LOCK_TIMEOUT it gives up without
# calling apt-get. apt-get and sudo are stand-ins that record their calls; the
# lock is a scratch file (VORNEL_APT_LOCKS), so nothing is installed.
#
#   apt_lock_test.sh SOURCE_DIR
set -uo pipefail
source="$1"
script="$source/scripts/install-missing.sh"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

work="$(mktemp -d)"
holder=""
stop_holder() {
  if [ -n "$holder" ]; then
    [ -s "$work/held" ] && kill "$(cat "$work/held")" 2>/dev/null
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    holder=""
  fi
}
trap 'stop_holder; rm -rf "$work"' EXIT
lock="$work/lock"
touch "$lock"
mkdir "$work/bin"
# apt-get notes each call and whether the lock was free at that moment.
cat >"$work/bin/apt-get" <<STANDIN
#!/usr/bin/env bash
if flock -n "$lock" true; then state=free; else state=held; fi
echo "\$state DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} \$*" >>"$work/calls"
STANDIN
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/apt-get" "$work/bin/sudo"
package=vornel-test-package-that-is-not-installed

# Holds the lock until stopped or SECONDS have passed; returns once it is held.
# flock holds it alone (-o): the sleeping child it waits for does not.
hold_lock() {
  rm -f "$work/held"
  flock -o "$lock" sh -c "echo \$\$ >'$work/held.new'; mv '$work/held.new' '$work/held'; exec sleep $1" &
  holder=$!
  for _ in $(seq 100); do [ -s "$work/held" ] && return; sleep 0.05; done
  fail "the lock was not taken"
}
run() {
  rm -f "$work/calls"
  touch "$work/calls"
  PATH="$work/bin:$PATH" VORNEL_APT_LOCKS="$lock" VORNEL_APT_LOCK_TIMEOUT="$1" "$script" "$package" \
    >"$work/out" 2>"$work/err"
}

# Held until the script says it waits: it names the holder, calls nothing
# while the lock is held, then makes both calls with the lock free.
hold_lock 300
pid=$holder
run 120 &
runner=$!
said=no
for _ in $(seq 600); do
  grep -q "^Waiting for" "$work/err" 2>/dev/null && { said=yes; break; }
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
[ "$said" = yes ] || fail "no message while the lock was held"
grep -q "^Waiting for flock (process $pid) to finish with the package manager (up to 120 s in all)" "$work/err" ||
  fail "the message does not name the lock's holder: $(cat "$work/err")"
[ ! -s "$work/calls" ] || fail "apt-get was called while the lock was held: $(cat "$work/calls")"
stop_holder
wait "$runner"
status=$?
[ "$status" -eq 0 ] || fail "waiting for the lock: exit $status: $(cat "$work/err")"
expected="free DEBIAN_FRONTEND=noninteractive -o DPkg::Lock::Timeout=120 update -qq
free DEBIAN_FRONTEND=noninteractive -o DPkg::Lock::Timeout=120 install -y --no-install-recommends $package"
[ "$(cat "$work/calls")" = "$expected" ] || fail "apt-get calls after the lock was freed: $(cat "$work/calls")"

# Held past the time-out: gives up with apt's status for a lock, apt-get never called.
hold_lock 300
pid=$holder
run 1
status=$?
stop_holder
[ "$status" -eq 100 ] || fail "past the time-out: exit $status"
grep -q "flock (process $pid) still holds the package manager's lock after 1 s" "$work/err" ||
  fail "no message on giving up: $(cat "$work/err")"
[ ! -s "$work/calls" ] || fail "apt-get was called though the lock stayed held: $(cat "$work/calls")"

# Nothing held: no message, the same calls at once.
run 120
status=$?
[ "$status" -eq 0 ] || fail "without a lock: exit $status"
! grep -q "Waiting" "$work/err" || fail "a waiting message without a lock: $(cat "$work/err")"
[ "$(cat "$work/calls")" = "$expected" ] || fail "apt-get calls without a lock: $(cat "$work/calls")"

# A bad time-out is refused before anything happens.
run soon
status=$?
[ "$status" -eq 2 ] && [ ! -s "$work/calls" ] || fail "VORNEL_APT_LOCK_TIMEOUT=soon: exit $status, calls $(cat "$work/calls")"

# Installed packages alone: nothing to do, not even with the lock held.
hold_lock 300
rm -f "$work/calls"
PATH="$work/bin:$PATH" VORNEL_APT_LOCKS="$lock" VORNEL_APT_LOCK_TIMEOUT=1 "$script" bash >"$work/out" 2>&1
status=$?
stop_holder
[ "$status" -eq 0 ] && [ ! -e "$work/calls" ] && [ ! -s "$work/out" ] ||
  fail "an installed package: exit $status, output $(cat "$work/out")"

if [ "$failures" -eq 0 ]; then
  echo "install-missing.sh waits for the package manager's lock"
  exit 0
fi
exit 1
