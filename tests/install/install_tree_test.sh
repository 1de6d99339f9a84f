#!/usr/bin/env bash
# `cmake --install` into a scratch folder: every file in its place, the desktop
# entry, metainfo and manual pages valid, the icon bitmaps of their named size,
# vornel-cli's manual page in step with its --help and README, and the installed
# programs running (run_installed.sh). Touches nothing outside the scratch folder.
#
#   install_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build="$1"
source="$2"
version="$3"
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
for tool in desktop-file-validate appstreamcli man gzip od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  exit 1
fi
usr="$root/usr"
id=com.vornel.calibration

expected=(bin/vornel-cal bin/vornel-cli bin/vornel-sim
          share/applications/$id.desktop share/metainfo/$id.metainfo.xml
          share/icons/hicolor/scalable/apps/$id.svg
          share/man/man1/vornel-cal.1.gz share/man/man1/vornel-cli.1.gz share/man/man1/vornel-sim.1.gz
          share/doc/vornel-calibration/copyright share/doc/vornel-calibration/changelog.gz)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for file in "${expected[@]}"; do
  [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
for program in vornel-cal vornel-cli vornel-sim; do
  [ -x "$usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done
# Nothing else: a stray file would land on users' machines unnoticed.
declare -A is_expected=()
for file in "${expected[@]}"; do is_expected[$file]=1; done
while IFS= read -r file; do
  rel="${file#"$usr"/}"
  [ -n "${is_expected[$rel]:-}" ] || fail "installed but not expected: /usr/$rel"
done < <(find "$root" -type f)

desktop-file-validate "$usr/share/applications/$id.desktop" >"$work/desktop.log" 2>&1 || true
[ ! -s "$work/desktop.log" ] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
grep -qx "Exec=vornel-cal --menu" "$usr/share/applications/$id.desktop" || fail "the desktop entry does not start vornel-cal --menu"
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "the desktop entry does not name the icon $id"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not name version $version"
# sed reads all of zcat's output: a reader that stops early (head, grep -q)
# could end zcat with SIGPIPE, which pipefail takes for a failure.
first_change=$(zcat "$usr/share/doc/vornel-calibration/changelog.gz" | sed -n 1p)
[[ "$first_change" == *"($version)"* ]] || fail "the changelog does not start with version $version"

# A PNG's width and height stand big-endian at bytes 16 to 23.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in "${sizes[@]}"; do
  file="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$file" ] || continue
  got="$(png_size "$file")"
  [ "$got" = "${size}x${size}" ] || fail "$file is $got"
done
cmp -s "$usr/share/icons/hicolor/scalable/apps/$id.svg" "$source/data/icon/$id.svg" || fail "the scalable icon is not the drawing"

# Manual pages: no warnings from man, the version in the header.
render() { LC_ALL=C MANWIDTH=2000 man --warnings -l "$1" 2>"$work/man.err"; }
for page in vornel-cal vornel-cli vornel-sim; do
  file="$usr/share/man/man1/$page.1.gz"
  [ -f "$file" ] || continue
  render "$file" >"$work/$page.txt"
  [ ! -s "$work/man.err" ] || fail "man $page: $(cat "$work/man.err")"
  grep -q "Vornel Calibration $version" "$work/$page.txt" || fail "man $page does not show version $version"
  grep -q -- "--version" "$work/$page.txt" || fail "man $page does not name --version"
  grep -q -- "--help" "$work/$page.txt" || fail "man $page does not name --help"
done

# vornel-cli's manual page: every command and option of its --help, every exit
# status of README with README's meaning.
cli_help="$("$build/src/cli/vornel-cli" --help)"
man_cli="$work/vornel-cli.txt"
for word in $(printf '%s\n' "$cli_help" | sed -n '/^commands:/,/^options:/p' | awk '/^  [a-z]/ { print $1 }'); do
  grep -q "vornel-cli $word" "$man_cli" || fail "man vornel-cli lacks the command $word"
done
for option in $(printf '%s\n' "$cli_help" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" "$man_cli" || fail "man vornel-cli lacks the option $option"
done
# The section as one line of single spaces: "0 done (verify: ...) 1 usage: ..."
exit_section="$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$man_cli" | tr -s ' \n' '  ')"
statuses=0
while IFS='|' read -r _ status meaning _; do
  status="$(echo "$status" | tr -d ' ')"
  meaning="$(echo "$meaning" | sed 's/^ *//; s/ *$//; s/`//g')"
  [[ "$status" =~ ^[0-9]+$ ]] || continue
  statuses=$((statuses + 1))
  [[ "$exit_section" == *" $status $meaning"* ]] ||
    fail "man vornel-cli: exit status $status is not '$meaning'"
done < <(sed -n '/^Exit statuses/,/^After an exit status/p' "$source/README.md")
[ "$statuses" -ge 11 ] || fail "found only $statuses exit statuses in README"

# Other programs' options: each one of --help in the page.
for page in vornel-sim vornel-cal; do
  case "$page" in
    vornel-sim) program="$build/src/sim/$page" ;;
    vornel-cal) program="$build/src/app/$page" ;;
  esac
  options="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help | sed -n '/^options:/,/^$/p' |
             grep -o -- '--[a-z][a-z0-9-]*' | sort -u)"
  [ -n "$options" ] || fail "$page --help lists no options"
  for option in $options; do
    grep -q -- "$option" "$work/$page.txt" || fail "man $page lacks the option $option"
  done
done

# vornel-sim's console: every command of its --help in the page's COMMANDS.
sim_commands="$("$build/src/sim/vornel-sim" --help | sed -n '/^commands/,$p' | awk '/^  [a-z]/ { print $1 }')"
[ "$(wc -l <<<"$sim_commands")" -ge 10 ] || fail "vornel-sim --help lists too few console commands"
man_commands="$(sed -n '/^COMMANDS/,/^EXIT STATUS/p' "$work/vornel-sim.txt")"
for command in $sim_commands; do
  # A command may end in "?" ("meter?"), which the pattern takes literally.
  grep -Eq "^ +${command//\?/\\?}( |$)" <<<"$man_commands" || fail "man vornel-sim lacks the console command $command"
done

# The licence: Apache-2.0 in the copyright file (its short form, the full text
# where Debian keeps it), in the metainfo and in the source tree's LICENSE.
copyright="$usr/share/doc/vornel-calibration/copyright"
if [ -f "$copyright" ]; then
  licenses="$(sed -n 's/^License: *//p' "$copyright" | sort -u | tr '\n' ' ')"
  [ "$licenses" = "Apache-2.0 " ] || fail "the copyright file names the licence(s) '$licenses', not Apache-2.0"
  grep -q '/usr/share/common-licenses/Apache-2.0' "$copyright" || fail "the copyright file does not point to the licence's full text"
  grep -q 'http://www.apache.org/licenses/LICENSE-2.0' "$copyright" || fail "the copyright file lacks the licence's notice"
fi
grep -qx '  <project_license>Apache-2.0</project_license>' "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not name the project licence Apache-2.0"
licence_text="$source/LICENSE"
if [ ! -f "$licence_text" ]; then
  fail "no LICENSE in $source"
elif [ -f /usr/share/common-licenses/Apache-2.0 ]; then
  cmp -s "$licence_text" /usr/share/common-licenses/Apache-2.0 || fail "LICENSE is not the Apache License 2.0's text"
else
  grep -q "Apache License" "$licence_text" && grep -q "Version 2.0, January 2004" "$licence_text" ||
    fail "LICENSE is not the Apache License 2.0"
fi

"$here/run_installed.sh" "$usr/bin" "$version" "$work/home" || failures=$((failures + 1))

if [ "$failures" -eq 0 ]; then
  echo "install tree: ${#expected[@]} files in place and valid"
  exit 0
fi
echo "$failures failure(s)" >&2
exit 1
