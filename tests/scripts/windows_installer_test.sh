#!/usr/bin/env bash
# The Windows installer end to end, under wine and Xvfb, in a prefix of its own
# made anew (WINDOWS_BUILD/wineprefix-installer; the prefix's user folders are
# made real folders inside it, so nothing reaches the home folder):
# scripts/package-windows.sh makes the installer from WINDOWS_BUILD/deploy; it
# installs silently for the current user (/S): the deploy folder's files, the
# uninstaller, the Start-menu shortcut and the "Apps & features" key. The
# installed vornel-cal.exe, started as the shortcut starts it (its target,
# arguments and working folder read back from the .lnk) with COM9 linked to
# vornel-sim's pseudo-terminal (never COM1/COM2: /dev/ttyS0 is the kernel
# console here), comes online and reads the unit (--screenshot-curve); then,
# started once more and driven with xdotool as a technician would (clicks on
# Read, the serial number field and Write, placed by the layout's dialog units
# scaled to the window's size), it reads the unit, writes a changed serial
# number, logs the verified write in its session log, and the simulated unit's
# memory holds it; Exit closes it. The window saves a picture of itself
# (WINDOWS_BUILD/vornel-cal-windows.png). The silent
# uninstaller named by the key removes every installed file, the shortcut and
# the key, and leaves Documents\Vornel with the user's files. The same install
# and removal for all users (/AllUsers) leaves the prefix as it was.
#
#   windows_installer_test.sh SOURCE_DIR WINDOWS_BUILD [LINUX_BUILD]
#   (LINUX_BUILD holds vornel-sim; default SOURCE_DIR/build)
set -uo pipefail
src=$(cd "$1" && pwd)
win_build=$(cd "$2" && pwd)
linux_build=${3:-$src/build}
sim=$linux_build/src/sim/vornel-sim
com=9

# The installed programs run with what the installer put beside them only, and
# on wine's own display driver: nothing of the Windows test run's settings.
unset WINEPATH WINEDLLPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH
# The window needs a display: the whole run goes under one Xvfb.
if [ -z "${VORNEL_UNDER_XVFB:-}" ]; then
  "$src/scripts/install-missing.sh" xvfb xauth xdotool >&2 || exit 1
  VORNEL_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$src" "$win_build" "$linux_build"
fi

# shellcheck source=../support/checks.sh
. "$src/tests/support/checks.sh"
read_link=$src/tests/support/read_shell_link.py

[ -x "$sim" ] || { echo "no vornel-sim in $linux_build (build the Linux tree first)" >&2; exit 2; }
[ -d "$win_build/deploy" ] || { echo "no deploy folder $win_build/deploy" >&2; exit 2; }

work=$(mktemp -d)
export WINEPREFIX=$win_build/wineprefix-installer WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sim_pid=
window_pid=
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
say() { echo "windows_installer: $*" >&2; }
die() {
  echo "FAIL: $*" >&2
  exit 1
}

say "packaging $win_build/deploy"
"$src/scripts/package-windows.sh" "$win_build/deploy" "$win_build" >"$work/package.out" || die "package-windows.sh failed"
setup=$(tail -n 2 "$work/package.out" | head -n 1)
[ -f "$setup" ] || die "package-windows.sh named no installer: $(cat "$work/package.out")"
version=$(sed -n 's/^project(vornel_cal VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")

say "making the prefix $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
[ -d "$WINEPREFIX/drive_c" ] || die "wineboot could not make $WINEPREFIX"
wineserver -p 2>/dev/null
wine cmd /c exit </dev/null >/dev/null 2>&1
"$src/scripts/wine-com-links.sh" all || die "wine's COM links"
"$src/scripts/wine-com-links.sh" check || die "a COM link leads to a ttyS line"
# wine links Documents, Desktop and the like to the home folder: made real here.
user_dir=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
user_dir=${user_dir%/}
[ -d "$user_dir" ] || die "no user folder in the prefix: '$user_dir'"
for link in "$user_dir"/*; do
  if [ -L "$link" ]; then
    rm "$link" && mkdir "$link"
  fi
done
documents=$user_dir/Documents
start_menu=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
common_start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs

# What is in the prefix's C: drive, without the places any program changes (temporary folders).
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort)
}

# Every deploy file installed, byte for byte, and nothing else but the uninstaller.
check_installed_files() {
  local inst=$1
  (cd "$win_build/deploy" && find . -type f | sort) >"$work/deployed"
  (cd "$inst" && find . -type f ! -path ./uninstall.exe | sort) >"$work/installed"
  diff "$work/deployed" "$work/installed" >&2 || fail "the installed files are not the deploy folder's"
  while IFS= read -r file; do
    cmp -s "$win_build/deploy/$file" "$inst/$file" || fail "$file differs from the deploy folder's"
  done <"$work/deployed"
  [ -f "$inst/uninstall.exe" ] || fail "no uninstall.exe in $inst"
}

# reg_value HIVE NAME: one value of the uninstall key, or nothing. A query
# under wine now and then answers with nothing or more than the one line (seen
# once in five runs): it is asked again, at most three times, until it gives
# exactly one value line.
reg_value() {
  local answer tries
  for tries in 1 2 3; do
    answer=$(wine reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VornelCalibration" /v "$2" 2>/dev/null |
      tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p")
    [ -n "$answer" ] && [ "$(printf '%s\n' "$answer" | wc -l)" -eq 1 ] && break
    [ "$tries" -lt 3 ] && sleep 0.5
  done
  printf '%s\n' "$answer" | sed -n 1p
}

# expect_value HIVE NAME WANTED: the value as read once, compared and shown.
expect_value() {
  local got
  got=$(reg_value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2: '$got', expected '$3'"
}

check_uninstall_key() {
  local hive=$1 inst_win=$2 mode=$3
  expect_value "$hive" DisplayName "Vornel Calibration"
  expect_value "$hive" DisplayVersion "$version"
  [ -n "$(reg_value "$hive" Publisher)" ] || fail "$hive has no Publisher"
  expect_value "$hive" DisplayIcon "$inst_win\\vornel-cal.exe,0"
  expect_value "$hive" InstallLocation "$inst_win"
  expect_value "$hive" UninstallString "\"$inst_win\\uninstall.exe\" $mode"
  expect_value "$hive" QuietUninstallString "\"$inst_win\\uninstall.exe\" $mode /S"
  local size
  size=$(reg_value "$hive" EstimatedSize)
  [ -n "$size" ] && [ $((size)) -gt 0 ] || fail "$hive EstimatedSize: '$size'"
}

# Runs the key's QuietUninstallString. The uninstaller runs a copy of itself
# from the temporary folder and ends at once: its end is the install folder's.
uninstall() {
  local hive=$1 inst=$2 quiet exe args
  quiet=$(reg_value "$hive" QuietUninstallString)
  exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
  args=${quiet#\"$exe\"}
  [ -n "$exe" ] || die "$hive: no QuietUninstallString"
  # shellcheck disable=SC2086 # the switches, split as Windows splits them
  wine "$exe" $args </dev/null >/dev/null 2>&1 || fail "$hive: the uninstaller ended with a failure"
  for _ in $(seq 600); do  # at most 60 s
    [ -e "$inst" ] || break
    sleep 0.1
  done
  [ ! -e "$inst" ] || fail "the uninstaller left $inst: $(cd "$inst" && find . | head -5)"
}

before=$(snapshot)

say "installing for the current user (/S)"
wine "$setup" /S </dev/null >/dev/null 2>&1 || die "the silent install failed"
inst_win=$(reg_value HKCU InstallLocation)
[ -n "$inst_win" ] || die "no uninstall key in HKCU after the install"
inst=$(winepath -u "$inst_win" 2>/dev/null)
inst=${inst%/}
[ -d "$inst" ] || die "no install folder $inst"
case "$inst_win" in *\\AppData\\Local\\Programs\\Vornel\ Calibration) ;; *) fail "per-user install in $inst_win" ;; esac
check_installed_files "$inst"
check_uninstall_key HKCU "$inst_win" /CurrentUser
reg_value HKLM DisplayName | grep -q . && fail "a per-user install wrote the HKLM key"

shortcut=$start_menu/Vornel\ Calibration.lnk
[ -f "$shortcut" ] || die "no Start-menu shortcut $shortcut"
"$read_link" "$shortcut" >"$work/link" || die "cannot read the shortcut"
target=$(sed -n 's/^target: //p' "$work/link")
arguments=$(sed -n 's/^arguments: //p' "$work/link")
work_folder_win=$(sed -n 's/^working folder: //p' "$work/link")
[ "$target" = "$inst_win\\vornel-cal.exe" ] || fail "the shortcut starts '$target'"
work_folder=$(winepath -u "$work_folder_win" 2>/dev/null)
work_folder=${work_folder%/}
[ "$work_folder" = "$documents/Vornel" ] || fail "the shortcut works in '$work_folder_win' ($work_folder)"
[ -d "$documents/Vornel" ] || die "the installer made no Documents\\Vornel"

# A technician's own choice of port and a file of theirs, kept in that folder.
printf '[COM SETTINGS]\r\nCOM PORT=%s\r\n' "$com" >"$documents/Vornel/vornel.ini"
echo "the technician's own file" >"$documents/Vornel/mine.txt"

say "starting the simulated unit on COM$com"
coproc SIM { exec "$sim" --factory --memory "$work/unit.mem"; }
sim_pid=$SIM_PID
read -r -t 10 device <&"${SIM[0]}"
case "$device" in /dev/pts/*) ;; *) die "vornel-sim gave no pseudo-terminal: '$device'" ;; esac
ln -sfn "$device" "$WINEPREFIX/dosdevices/com$com"
"$src/scripts/wine-com-links.sh" tty && "$src/scripts/wine-com-links.sh" check || die "a COM link leads to a ttyS line"

# The shortcut's command line, with the options of a run under wine added.
run_window() {
  local status=0
  # shellcheck disable=SC2086 # the shortcut's arguments, split as Windows splits them
  (cd "$work_folder" && wine "$target" $arguments -platform windows:fontengine=freetype "$@" </dev/null \
    >>"$work/window.out" 2>>"$work/window.err") || status=$?
  echo "$status"
}

say "the window reads the unit (--screenshot-curve)"
curve=$work/curve.png
status=$(run_window --screenshot-curve "$(winepath -w "$curve")")
[ "$status" = 0 ] || fail "the window did not read the unit: status $status: $(cat "$work/window.err")"
[ "$(head -c 8 "$curve" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no picture of the curve"
grep -q "COM PORT=$com" "$documents/Vornel/vornel.ini" || fail "the window's settings are not in Documents\\Vornel"

say "the window comes online, reads the unit and writes a changed serial number"
# The memory as saved after every write, as bytes in hexadecimal.
unit_memory() { sed -n 's/^page [0-9]* //p' "$work/unit.mem" | tr -d ' \n' | tr 'A-F' 'a-f'; }
serial=E2E-0042
serial_hex=$(printf '%s' "$serial" | od -An -tx1 | tr -d ' \n')
unit_memory | grep -q "$serial_hex" && fail "the unit held the serial number before it was written"
# What the window did, from its session log: only the lines this run adds.
session_log=$user_dir/AppData/Local/Vornel/session.jsonl
log_start=$( ([ -f "$session_log" ] && wc -l <"$session_log") || echo 0)
new_log() { [ -f "$session_log" ] && tail -n +$((log_start + 1)) "$session_log" | tr -d '\r'; }
# wait_for SECONDS WHAT COMMAND...: polls COMMAND every 0.2 s; fails naming WHAT.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 5))); do
    "$@" && return 0
    kill -0 "$window_pid" 2>/dev/null || die "the window ended while waiting for $what: $(cat "$work/window.err")"
    sleep 0.2
  done
  die "no $what within $seconds s; the window's new log lines: $(new_log)"
}
logged() { new_log | grep -q "$1"; }
memory_holds_serial() { unit_memory | grep -q "$serial_hex"; }
# shellcheck disable=SC2086 # the shortcut's arguments, split as Windows splits them
(cd "$work_folder" && exec wine "$target" $arguments -platform windows:fontengine=freetype </dev/null \
  >>"$work/window.out" 2>>"$work/window.err") &
window_pid=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Vornel Calibration$' 2>/dev/null | head -n 1)
[ -n "$window" ] || die "the window did not appear: $(cat "$work/window.err")"
# Without a window manager nothing gives the window the keyboard but this.
timeout 30 xdotool windowfocus --sync "$window" || die "the window did not take the keyboard within 30 s"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The layout's dialog units, scaled by the window's own size (438 x 351 units):
# the middle of a control, whatever font the window measured.
click_at() {
  xdotool mousemove --window "$window" $(($1 * WIDTH / 438)) $(($2 * HEIGHT / 351)) click 1 ||
    die "xdotool could not click the window"
}
# The frames the simulated unit has answered so far, from its console's dump.
sim_frames() {
  local line frames=
  echo dump >&"${SIM[1]}"
  while read -r -t 5 line <&"${SIM[0]}"; do
    case "$line" in
      "frames "*) frames=${line#frames }; frames=${frames%% *} ;;
      ok) break ;;
    esac
  done
  echo "${frames:-0}"
}
# The window names the unit in its log only once a Read has: it is Online
# when the unit has answered its polls for a while.
frames_before=$(sim_frames)
window_polls() { [ "$(sim_frames)" -ge $((frames_before + 20)) ]; }
wait_for 60 "answers of the unit to the window's polls (Online)" window_polls
click_at 271 229  # Read
wait_for 60 "read of the unit" logged '"event":"read"'
click_at 105 192  # Serial No
xdotool key --clearmodifiers ctrl+a BackSpace || die "xdotool could not press keys"
xdotool type --delay 50 "$serial" || die "xdotool could not type"
click_at 331 229  # Write
# The form now names another unit than the one read: the window asks whose
# serial number to write, and N (No) writes the form's.
question_box() {
  question=$(xdotool search --onlyvisible --name '^Vornel Calibration$' 2>/dev/null | grep -vx "$window" | head -n 1)
  [ -n "$question" ]
}
wait_for 30 "question before the write" question_box
timeout 30 xdotool windowfocus --sync "$question" || die "the question did not take the keyboard within 30 s"
xdotool key --clearmodifiers n || die "xdotool could not press keys"
wait_for 60 "verified write" logged '"event":"written"'
new_log | grep '"event":"written"' | grep -F "\"$serial\"" | grep -q '"verified":"equal"' ||
  fail "the logged write is not $serial read back equal: $(new_log)"
wait_for 10 "written serial number in the unit's memory" memory_holds_serial
click_at 391 319  # Exit
for _ in $(seq 150); do  # at most 30 s
  kill -0 "$window_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$window_pid" 2>/dev/null && die "the window did not close on Exit"
wait "$window_pid" || fail "the window ended with status $?: $(cat "$work/window.err")"
window_pid=

say "the window's picture"
picture=$win_build/vornel-cal-windows.png
rm -f "$picture"
status=$(run_window --screenshot "$(winepath -w "$picture")")
[ "$status" = 0 ] || fail "the window's screenshot run: status $status: $(cat "$work/window.err")"
[ "$(head -c 8 "$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no picture of the window"

kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=
rm -f "$WINEPREFIX/dosdevices/com$com"

say "uninstalling silently"
uninstall HKCU "$inst"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
reg_value HKCU DisplayName | grep -q . && fail "the uninstaller left the uninstall key"
[ -f "$documents/Vornel/mine.txt" ] || fail "the uninstaller removed the technician's file"
[ -f "$documents/Vornel/vornel.ini" ] || fail "the uninstaller removed the window's settings"
# Besides Documents\Vornel, only the window's own per-user folders (AppData\...\Vornel)
# may be new, and the user's programs folder (AppData\Local\Programs, a folder of
# Windows' own that a fresh prefix lacks).
after=$(snapshot)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v -e '^\./users/[^/]*/Documents/Vornel\(/\|$\)' \
  -e '^\./users/[^/]*/AppData/[^/]*/Vornel\(/\|$\)' -e '^\./users/[^/]*/AppData/Local/Programs$')
[ -z "$left" ] || fail "left after the uninstall: $left"

say "installing for all users (/AllUsers /S) and uninstalling"
before=$(snapshot)
wine "$setup" /AllUsers /S </dev/null >/dev/null 2>&1 || die "the silent install for all users failed"
inst_win=$(reg_value HKLM InstallLocation)
[ -n "$inst_win" ] || die "no uninstall key in HKLM after the install for all users"
inst=$(winepath -u "$inst_win" 2>/dev/null)
inst=${inst%/}
case "$inst_win" in C:\\Program\ Files\\Vornel\ Calibration) ;; *) fail "install for all users in $inst_win" ;; esac
check_installed_files "$inst"
check_uninstall_key HKLM "$inst_win" /AllUsers
[ -f "$common_start_menu/Vornel Calibration.lnk" ] || fail "no shortcut in the common Start menu"
uninstall HKLM "$inst"
reg_value HKLM DisplayName | grep -q . && fail "the uninstaller left the HKLM key"
after=$(snapshot)
[ "$before" = "$after" ] || fail "the install for all users left: $(diff <(echo "$before") <(echo "$after") | head -5)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
say "all steps as expected; the window's picture: $picture"
