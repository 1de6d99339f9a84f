#!/usr/bin/env bash
# Installs what is missing (Debian 12 packages), then configures and builds.
# Usage: scripts/setup.sh [--sanitize] [--build-dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
build_dir=build
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; build_dir=build-asan ;;
    --build-dir) build_dir="$2"; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

# desktop-file-utils, appstream and man-db check the installed files (tests/install);
# poppler-utils renders the window's PDF documents in their layout tests;
# clang-format checks the sources' layout (scripts/check-format.sh), clang-tidy
# their naming and private data (scripts/tidy.sh);
# libssl-dev gives the SHA-256 a check file names its parameter set by;
# libpq-dev reaches the plant's history server, postgresql runs a throw-away one in the tests;
# fonts-noto-mono, a fixed font fontconfig marks dual-width, is tried by the
# window's tests beside the system without it.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libssl-dev qt6-base-dev qt6-svg-dev xvfb xauth fonts-dejavu-core locales
          desktop-file-utils appstream man-db poppler-utils clang-format clang-tidy fonts-noto-mono
          libsqlite3-dev sqlite3 postgresql libpq-dev)
if [ -n "${VORNEL_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$VORNEL_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi
scripts/install-missing.sh "${packages[@]}"
scripts/install-locale.sh de_DE.UTF-8

# CI (CI=true) treats every warning as an error, in the sanitizer build too.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNEL_SANITIZE="$sanitize" \
  -DVORNEL_WERROR="$werror"
cmake --build "$build_dir" -j "$(nproc)"
