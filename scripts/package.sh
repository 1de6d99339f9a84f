#!/usr/bin/env bash
# Builds the Debian package (.deb) in build-pkg/ and checks it with lintian.
# The last line of output is the package's path.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
build_dir="$repo/build-pkg"

scripts/install-missing.sh cmake ninja-build g++ qt6-base-dev qt6-svg-dev fonts-dejavu-core \
  dpkg-dev fakeroot lintian >&2

# Debian's own compiler and linker flags (hardening: stack protector, fortify, relro, bindnow).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DVORNEL_BUILD_TESTS=OFF -DVORNEL_BUILD_BENCH=OFF -DVORNEL_SANITIZE=OFF >&2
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
