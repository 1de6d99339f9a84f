#!/usr/bin/env bash
# Builds the Debian package (.deb) in build-pkg/ (or BUILD_DIR) and checks it
# with lintian. The last line of output is the package's path.
# Two builds of the same commit give the same bytes, also in different folders.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
build_dir="${1:-$repo/build-pkg}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

scripts/install-missing.sh cmake ninja-build g++ libssl-dev libsqlite3-dev qt6-base-dev qt6-svg-dev fonts-dejavu-core \
  dpkg-dev fakeroot lintian >&2

# Reproducible: every time stamp that goes into the package (the archive's
# members, the icons that rcc embeds in vornel-cal) is the last commit's time;
# a copy of the sources without git history uses the release date. A time
# given by the caller wins, as everywhere.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$repo" log -1 --format=%ct 2>/dev/null || true)"
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    release_date="$(sed -n 's/^set(VORNEL_RELEASE_DATE \([0-9-]*\))$/\1/p' CMakeLists.txt)"
    SOURCE_DATE_EPOCH="$(date -u -d "$release_date" +%s)"
  fi
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022
# Files built for another time stamp would keep it (rcc runs again only when an
# icon changes): a build for another commit starts clean.
stamp="$build_dir/source-date-epoch"
if [ -f "$build_dir/build.ninja" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
  cmake --build "$build_dir" --target clean >&2
fi

# Debian's own compiler and linker flags (hardening: stack protector, fortify,
# relro, bindnow). They name the sources by their path below the repository
# (-ffile-prefix-map); the build folder gets one fixed name wherever it is.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -ffile-prefix-map=$build_dir=build-pkg"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DVORNEL_BUILD_TESTS=OFF -DVORNEL_BUILD_BENCH=OFF -DVORNEL_SANITIZE=OFF >&2
echo "$SOURCE_DATE_EPOCH" >"$stamp"
cmake --build "$build_dir" -j "$(nproc)" >&2

rm -f "$build_dir"/*.deb
(cd "$build_dir" && fakeroot cpack -G DEB) >&2
debs=("$build_dir"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one .deb in $build_dir" >&2
  exit 1
fi
deb="${debs[0]}"

# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --info "$deb" >&2
echo "$deb"
