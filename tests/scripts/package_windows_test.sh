#!/usr/bin/env bash
# scripts/package-windows.sh on a stand-in deploy folder (no wine needed): the
# installer (a 64-bit NSIS program) and the zip are made, the install and the
# uninstall lists name the same files and folders as the deploy folder, the zip
# holds exactly those files, two runs give the same bytes and a changed file
# changes the installer; a folder it cannot package is refused, naming the step
# and the reason. The end-to-end run under wine is windows_installer_test.sh.
#
#   package_windows_test.sh SOURCE_DIR
set -uo pipefail
script="$1/scripts/package-windows.sh"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1765843200

# A deploy folder of the right shape; the programs' bytes do not matter here.
make_deploy() {
  local dir=$1
  mkdir -p "$dir/plugins/platforms" "$dir/plugins/styles"
  echo "window" >"$dir/vornel-cal.exe"
  echo "cli" >"$dir/vornel-cli.exe"
  echo "core" >"$dir/Qt6Core.dll"
  echo "space" >"$dir/a name with spaces.txt"
  printf '[Paths]\nPrefix=.\nPlugins=plugins\n' >"$dir/qt.conf"
  echo "platform" >"$dir/plugins/platforms/qwindows.dll"
  echo "style" >"$dir/plugins/styles/qwindowsvistastyle.dll"
}

make_deploy "$work/deploy"
"$script" "$work/deploy" "$work/out1" >"$work/out1.txt" 2>"$work/out1.err"
status=$?
[ "$status" = 0 ] || fail "package-windows.sh failed ($status): $(cat "$work/out1.err")"
version=$(sed -n 's/^project(vornel_cal VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt")
setup=$work/out1/vornel-calibration-$version-setup.exe
zip=$work/out1/vornel-calibration-$version-windows.zip
[ "$(tail -n 2 "$work/out1.txt")" = "$(printf '%s\n%s' "$setup" "$zip")" ] ||
  fail "the last two lines are not the two paths: $(cat "$work/out1.txt")"
for n in 1 2 3 4 5 6; do
  grep -q "^package-windows: \[$n/6\]" "$work/out1.err" || fail "step $n/6 not shown"
done

# A 64-bit Windows program: "MZ", then at the offset in 0x3C "PE\0\0" and machine 0x8664.
pe_offset=$(od -An -tu4 -j60 -N4 "$setup" 2>/dev/null | tr -d ' ')
[ "$(head -c 2 "$setup" 2>/dev/null)" = MZ ] || fail "the installer is no Windows program"
[ "$(od -An -tx1 -j"${pe_offset:-0}" -N6 "$setup" 2>/dev/null | tr -d ' ')" = 504500006486 ] ||
  fail "the installer is not a 64-bit Windows program"

# Both lists from the deploy folder: every file installed and deleted, every folder made and removed.
lists=$work/out1/installer
(cd "$work/deploy" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort) >"$work/files"
(cd "$work/deploy" && find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort) >"$work/folders"
sed -n "s|^File \"$work/deploy/\(.*\)\"$|\1|p" "$lists/files-install.nsh" | sed 's|/|\\|g' | sort >"$work/installed"
sed -n 's|^Delete "\$INSTDIR\\\(.*\)"$|\1|p' "$lists/files-uninstall.nsh" | sort >"$work/deleted"
sed -n 's|^CreateDirectory "\$INSTDIR\\\(.*\)"$|\1|p' "$lists/files-install.nsh" | sort >"$work/made"
sed -n 's|^RMDir "\$INSTDIR\\\(.*\)"$|\1|p' "$lists/files-uninstall.nsh" >"$work/removed"
diff "$work/files" "$work/installed" >&2 || fail "the install list is not the deploy folder's files"
diff "$work/files" "$work/deleted" >&2 || fail "the uninstall list is not the deploy folder's files"
diff "$work/folders" "$work/made" >&2 || fail "the install list does not make the deploy folder's folders"
diff "$work/folders" <(sort "$work/removed") >&2 || fail "the uninstall list does not remove the folders"
# A folder is removed after the folders inside it.
[ "$(grep -n '^plugins\\platforms$' "$work/removed" | cut -d: -f1)" -lt "$(grep -n '^plugins$' "$work/removed" | cut -d: -f1)" ] ||
  fail "plugins is removed before plugins\\platforms: $(cat "$work/removed")"
# Each file goes to its own folder.
grep -B1 -F "plugins/styles/qwindowsvistastyle.dll\"" "$lists/files-install.nsh" | head -n 1 |
  grep -qF 'SetOutPath "$INSTDIR\plugins\styles"' || fail "the style plugin does not go to plugins\\styles"

# The zip: the same files in one folder named after the version.
unzip -Z1 "$zip" >"$work/zipped" 2>/dev/null || fail "the zip cannot be listed"
diff <(sed 's|\\|/|g; s|^|vornel-calibration-'"$version"'/|' "$work/files") <(grep -v '/$' "$work/zipped" | sort) >&2 ||
  fail "the zip does not hold the deploy folder's files"
unzip -p "$zip" "vornel-calibration-$version/plugins/platforms/qwindows.dll" 2>/dev/null | grep -qx platform ||
  fail "a file's content in the zip differs"

# The same folder again, elsewhere: the same bytes, whatever the files' times
# and the modes another builder's umask gives them.
cp -a "$work/deploy" "$work/deploy2"
touch "$work/deploy2/qt.conf"
chmod g+w "$work/deploy2/qt.conf" "$work/deploy2/plugins"
"$script" "$work/deploy2" "$work/out2" >/dev/null 2>"$work/out2.err" || fail "second run failed: $(cat "$work/out2.err")"
cmp -s "$setup" "$work/out2/vornel-calibration-$version-setup.exe" || fail "two installers of the same folder differ"
cmp -s "$zip" "$work/out2/vornel-calibration-$version-windows.zip" || fail "two zips of the same folder differ"
# A changed file changes both.
echo "core 2" >"$work/deploy2/Qt6Core.dll"
"$script" "$work/deploy2" "$work/out3" >/dev/null 2>"$work/out3.err" || fail "third run failed: $(cat "$work/out3.err")"
cmp -s "$setup" "$work/out3/vornel-calibration-$version-setup.exe" && fail "a changed file left the installer as it was"
cmp -s "$zip" "$work/out3/vornel-calibration-$version-windows.zip" && fail "a changed file left the zip as it was"

# Folders it refuses: name, how the deploy folder is spoiled, what the message must say.
refused() {
  local name=$1 spoil=$2 message=$3
  local dir=$work/bad-$name
  make_deploy "$dir"
  (cd "$dir" && eval "$spoil")
  "$script" "$dir" "$work/out-$name" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" != 0 ] || fail "$name: accepted"
  grep -qF "$message" "$work/$name.err" || fail "$name: no '$message' in: $(cat "$work/$name.err")"
  grep -q "^package-windows: failed at: " "$work/$name.err" || fail "$name: the failed step is not named"
  [ ! -e "$work/out-$name/vornel-calibration-$version-setup.exe" ] || fail "$name: an installer was made"
}
refused no_window 'rm vornel-cal.exe' "has no vornel-cal.exe"
refused no_cli 'rm vornel-cli.exe' "has no vornel-cli.exe"
refused dollar 'echo x >"a\$b.dll"' "a name the installer cannot hold"
refused quote 'echo x >"a\"b.dll"' "a name the installer cannot hold"
refused symlink 'ln -s qt.conf link.conf' "neither a file nor a folder"
refused uninstaller 'echo x >uninstall.exe' "the installer's own name"
"$script" "$work/missing" "$work/out-missing" >/dev/null 2>"$work/missing.err" && fail "a missing folder was accepted"
grep -q "no deploy folder" "$work/missing.err" || fail "missing folder: $(cat "$work/missing.err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "package-windows: all cases as expected"
