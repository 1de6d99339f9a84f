#!/usr/bin/env bash
# Builds the Debian package twice, in two folders, and checks that both builds
# are the same bytes (the .deb and vornel-cal); installs it on this machine
# (dpkg -i), runs the installed programs as root and as a second user without
# write access anywhere outside their home, and removes the package again, also
# when a check fails. Needs root (CI runs as root); elsewhere it says so and
# does nothing.
# Usage: scripts/package-test.sh [PACKAGE.deb]   (default: built by scripts/package.sh,
#        then no second build)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"

if [ "$(id -u)" -ne 0 ]; then
  echo "package test skipped: installing a package needs root (CI runs as root)"
  exit 0
fi

scripts/install-missing.sh desktop-file-utils appstream man-db

deb="${1:-}"
if [ -z "$deb" ]; then
  # Both builds take their time stamp from the last commit: a commit made
  # between them would make them differ for no fault of the build.
  commit="$(git log -1 --format=%H 2>/dev/null || true)"
  started=$SECONDS
  deb="$(scripts/package.sh | tail -n 1)"
  first_build=$((SECONDS - started))
  # The second build starts from nothing in another folder: neither the time
  # of the build nor its folder may show in what it makes.
  again_dir="$repo/build-pkg-again"
  rm -rf "$again_dir"
  started=$SECONDS
  if [ "$(git log -1 --format=%H 2>/dev/null || true)" != "$commit" ]; then
    echo "package test: a commit was made during the first build; run the test again" >&2
    exit 1
  fi
  again="$(scripts/package.sh "$again_dir" | tail -n 1)"
  echo "package builds took ${first_build} s and $((SECONDS - started)) s"
  same=yes
  cmp "$deb" "$again" || same=no
  cmp "$(dirname "$deb")/src/app/vornel-cal" "$again_dir/src/app/vornel-cal" || same=no
  if [ "$same" != yes ]; then
    echo "package test: two builds of the same sources differ (kept in $(dirname "$deb") and $again_dir)" >&2
    exit 1
  fi
  rm -rf "$again_dir"
  echo "package builds: the same bytes twice ($(basename "$deb"), vornel-cal)"
fi
name="$(dpkg-deb --field "$deb" Package)"
version="$(dpkg-deb --field "$deb" Version)"

# One package test at a time on a shared machine.
exec 9>/run/lock/vornel-package-test.lock
flock 9
if dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null | grep -v '^not-installed$' >/dev/null; then
  echo "package test refused: $name is on this machine already; removing it afterwards would not leave the machine as it was" >&2
  exit 1
fi

work="$(mktemp -d)"
chmod 755 "$work"
installed=no
cleanup() {
  status=$?
  if [ "$installed" = yes ]; then
    dpkg --purge "$name" >/dev/null || { echo "FAIL: dpkg --purge $name" >&2; status=1; }
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "Installing $deb"
installed=yes
dpkg -i "$deb"

for program in vornel-cal vornel-cli vornel-sim; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  [ "$(man -w "$program" 2>/dev/null)" = "/usr/share/man/man1/$program.1.gz" ] || fail "man $program is not found"
done
# grep reads the whole page: with -q, man could die of SIGPIPE and pipefail fail the check.
man vornel-cli 2>/dev/null | grep "EXIT STATUS" >/dev/null || fail "man vornel-cli shows no exit statuses"
desktop-file-validate /usr/share/applications/com.vornel.calibration.desktop || fail "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/com.vornel.calibration.metainfo.xml >/dev/null ||
  fail "appstreamcli validate"

# Two users on the same machine, each with their own home: root, then nobody,
# who may write nowhere but its home (not in /usr, not in the start folder /).
"$repo/tests/install/run_installed.sh" /usr/bin "$version" "$work/first-user" || fail "run as root"
"$repo/tests/install/run_installed.sh" /usr/bin "$version" "$work/second-user" nobody || fail "run as nobody"

echo "Removing $name"
dpkg --purge "$name"
installed=no
for path in /usr/bin/vornel-cal /usr/bin/vornel-cli /usr/bin/vornel-sim \
            /usr/share/applications/com.vornel.calibration.desktop /usr/share/doc/"$name"; do
  [ ! -e "$path" ] || fail "$path is still there after removal"
done
dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null | grep -v '^not-installed$' >/dev/null &&
  fail "$name is still known to dpkg after --purge"

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures failure(s)" >&2
  exit 1
fi
echo "package test: $name $version installed, ran as two users, removed"
