#!/usr/bin/env bash
# The deploy folder of a Windows build (build-win/deploy/, the `deploy` target):
# what it holds, that every DLL a program or DLL in it loads is in it or is one
# of Windows' own, and that vornel-cal.exe starts from a copy moved elsewhere
# with nothing of this machine's paths (no WINEPATH, WINEDLLPATH or
# QT_PLUGIN_PATH): its Qt DLLs and theirs load.
# Usage: deploy_test.sh DEPLOY_FOLDER VERSION
# Needs WINEPREFIX (a prefix of our own; its wineserver already running).
set -euo pipefail
deploy=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/checks.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX is not set" >&2; exit 2; }
[ -d "$deploy" ] || { echo "no deploy folder $deploy" >&2; exit 2; }
system32=$WINEPREFIX/drive_c/windows/system32
[ -d "$system32" ] || { echo "no system folder in $WINEPREFIX" >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "deploy_test: $deploy holds"
(cd "$deploy" && find . -type f | sort | sed 's/^/  /')

for file in vornel-cal.exe vornel-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll plugins/platforms/qwindows.dll \
  qt.conf; do
  [ -f "$deploy/$file" ] || fail "$file is missing"
done
compgen -G "$deploy/plugins/styles/*.dll" >/dev/null || fail "no style plugin in plugins/styles"
for file in Qt6Test.dll plugins/platforms/qoffscreen.dll; do
  [ ! -e "$deploy/$file" ] || fail "$file is for the tests only and must not be deployed"
done
[ "$(tr -d '\r' <"$deploy/qt.conf")" = $'[Paths]\nPrefix = .\nPlugins = plugins' ] ||
  fail "qt.conf does not put the prefix at the program's folder and the plugins below it: $(cat "$deploy/qt.conf")"

# Windows finds a DLL beside the program or in the system folder; names are
# compared without case, as Windows does. api-ms-win-* and ext-ms-* are API
# sets, which the loader of Windows 8 and later resolves itself.
shipped=$(find "$deploy" -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr '[:upper:]' '[:lower:]')
system=$(find "$system32" -maxdepth 1 -iname '*.dll' -printf '%f\n' | tr '[:upper:]' '[:lower:]')
checked=0
while IFS= read -r -d '' binary; do
  imports=$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
  [ -n "$imports" ] || fail "${binary#"$deploy"/} imports nothing: objdump could not read it"
  while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    lower=$(echo "$dll" | tr '[:upper:]' '[:lower:]')
    case "$lower" in api-ms-win-* | ext-ms-*) continue ;; esac
    if ! grep -qxF "$lower" <<<"$shipped" && ! grep -qxF "$lower" <<<"$system"; then
      fail "${binary#"$deploy"/} loads $dll, which is neither in the folder nor a Windows DLL"
    fi
  done <<<"$imports"
  checked=$((checked + 1))
done < <(find "$deploy" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
[ "$checked" -ge 6 ] || fail "only $checked programs and DLLs were checked"

# A copy elsewhere, in a folder whose name has a space (as "Program Files").
copy="$work/moved away/Vornel Calibration"
mkdir -p "$(dirname "$copy")"
cp -r "$deploy" "$copy"
run_copy() {
  (cd "$work" && env -u WINEPATH -u WINEDLLPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH "$@")
}
out=$(run_copy wine "$copy/vornel-cal.exe" --version 2>"$work/version.err") ||
  fail "vornel-cal.exe --version failed from the copy: $(cat "$work/version.err")"
[ "$(echo "$out" | tr -d '\r')" = "vornel-cal $version" ] || fail "vornel-cal.exe --version printed '$out'"
out=$(run_copy wine "$copy/vornel-cli.exe" --version 2>"$work/cli.err") ||
  fail "vornel-cli.exe --version failed from the copy: $(cat "$work/cli.err")"
[[ "$(echo "$out" | tr -d '\r')" == *"$version"* ]] || fail "vornel-cli.exe --version printed '$out'"
if [ "$failures" -ne 0 ]; then
  echo "deploy_test: $failures failures" >&2
  exit 1
fi
echo "deploy_test: passed ($checked programs and DLLs checked)"
