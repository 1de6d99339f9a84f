#!/usr/bin/env bash
# Runs installed programs the way a user would: each one's --version,
# vornel-cal --help without a display, then
# vornel-cal started as from the desktop menu (--menu), offscreen, against the
# installed vornel-sim, saving a screenshot. Checks where the settings file went.
#
#   run_installed.sh BINDIR VERSION HOME [USER]
#
# BINDIR holds vornel-cal, vornel-cli and vornel-sim; HOME is the (empty or
# missing) home folder to run with; USER, when given, runs the programs as that
# user (needs root). Exit status 0 when everything held, 1 otherwise.
set -uo pipefail
bindir="$1"
version="$2"
home="$3"
user="${4:-}"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

as_user=()
if [ -n "$user" ]; then
  uid="$(id -u "$user")" && gid="$(id -g "$user")" || exit 1
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
fi

mkdir -p "$home"
runtime="$home/.runtime"
mkdir -p "$runtime"
chmod 700 "$runtime"
[ -n "$user" ] && chown -R "$uid:$gid" "$home"
# What a desktop session gives a program, pointed at the user's own folders.
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
          QT_QPA_PLATFORM=offscreen)
run() { "${as_user[@]}" "${user_env[@]}" "$@"; }

for program in vornel-cal vornel-cli vornel-sim; do
  got="$(run "$bindir/$program" --version 2>&1)"
  [ "$got" = "$program $version" ] || fail "$program --version printed '$got', expected '$program $version'"
done

# Over ssh, without any display, --help is the first thing a technician types.
help="$("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "$bindir/vornel-cal" --help 2>"$home/help.err")"
status=$?
[ "$status" -eq 0 ] || fail "vornel-cal --help without a display ended with $status: $(cat "$home/help.err")"
[[ "$help" == "usage: vornel-cal "* ]] || fail "vornel-cal --help without a display printed '$help'"
[ ! -s "$home/help.err" ] || fail "vornel-cal --help wrote on its error output: $(cat "$home/help.err")"
rm -f "$home/help.err"

# The simulated unit; its first line of output is the device to use as COM1.
sim_pid=""
coproc SIM { exec "${as_user[@]}" "${user_env[@]}" "$bindir/vornel-sim" --factory --angle 100 2>&1; }
sim_pid=$SIM_PID
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=""
  fi
}
trap stop_sim EXIT
device=""
read -r -t 20 device <&"${SIM[0]}"
case "$device" in
  /dev/*) ;;
  *) fail "vornel-sim did not name its device (got '$device')"; exit 1 ;;
esac

# Started from the root folder, as a launcher might, where nobody may write.
root_ini_before=no
[ -e /vornel.ini ] && root_ini_before=yes
shot="$home/shot.png"
output="$( cd / && run VORNEL_COM1="$device" "$bindir/vornel-cal" --menu --screenshot "$shot" 2>&1 )"
status=$?
stop_sim
[ "$status" -eq 0 ] || fail "vornel-cal --menu --screenshot ended with $status: $output"
[ -z "$output" ] || fail "vornel-cal wrote on its error output: $output"
[ -s "$shot" ] || fail "no screenshot in $shot"
ini="$home/Documents/Vornel/vornel.ini"
if [ -f "$ini" ]; then
  grep -q "^COM PORT=1" "$ini" || fail "$ini does not hold the COM port: $(cat "$ini")"
  if [ -n "$user" ]; then
    owner="$(stat -c %u "$ini")"
    [ "$owner" = "$uid" ] || fail "$ini belongs to uid $owner, not to $user"
  fi
else
  fail "no settings file in $home/Documents/Vornel"
fi
[ "$root_ini_before" = yes ] || [ ! -e /vornel.ini ] || fail "a settings file was left in the root folder"

if [ "$failures" -eq 0 ]; then
  echo "installed programs ran${user:+ as $user}: --version, and vornel-cal from the menu against vornel-sim"
  exit 0
fi
exit 1
