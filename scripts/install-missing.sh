#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet (apt-get, only
# when something is missing). Usage: scripts/install-missing.sh PACKAGE...
#
# Another package manager at work (automatic updates on a fresh desktop often
# are) holds apt's locks: this waits for it, saying so, up to
# VORNEL_APT_LOCK_TIMEOUT seconds (default 900), instead of failing at once.
# VORNEL_APT_LOCKS (a list of files separated by spaces) names other lock files
# to wait for than apt's own; the tests use it.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

timeout_s="${VORNEL_APT_LOCK_TIMEOUT:-900}"
if ! [[ "$timeout_s" =~ ^[0-9]+$ ]]; then
  echo "install-missing.sh: VORNEL_APT_LOCK_TIMEOUT must be a number of seconds, not '$timeout_s'" >&2
  exit 2
fi
read -r -a lock_files <<<"${VORNEL_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"

# The process that holds a lock on one of the lock files, as "NAME (process
# PID)", or nothing. /proc/locks names each locked file by its device and inode
# (major:minor:inode, in hexadecimal but the inode); a waiter's line has "->".
lock_holder() {
  local file dev key pid
  for file in "${lock_files[@]}"; do
    [ -e "$file" ] || continue
    dev="$(stat -c %d "$file")"
    key="$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$(stat -c %i "$file")")"
    pid="$(awk -v key="$key" '$2 != "->" && $6 == key { print $5; exit }' /proc/locks)"
    if [ -n "$pid" ]; then
      # An open file description's lock names no process (-1).
      if [ "$pid" -gt 0 ] && [ -r "/proc/$pid/comm" ]; then
        echo "$(cat "/proc/$pid/comm") (process $pid)"
      else
        echo "another program"
      fi
      return
    fi
  done
}

# Waits until no lock is held, or fails after the time-out.
waited=0
wait_for_locks() {
  local holder said=""
  while holder="$(lock_holder)" && [ -n "$holder" ]; do
    if [ "$waited" -ge "$timeout_s" ]; then
      echo "install-missing.sh: $holder still holds the package manager's lock after ${timeout_s} s;" \
           "let it finish (or set VORNEL_APT_LOCK_TIMEOUT) and run this again" >&2
      exit 100
    fi
    if [ "$holder" != "$said" ]; then
      echo "Waiting for $holder to finish with the package manager (up to ${timeout_s} s in all)..." >&2
      said="$holder"
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# apt waits for its dpkg lock itself (and says so) when another program takes it
# between our look and its start; the package lists' lock it does not wait for.
apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$timeout_s")
wait_for_locks
"${apt_get[@]}" update -qq
wait_for_locks
"${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
