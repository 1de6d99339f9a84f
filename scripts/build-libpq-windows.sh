#!/usr/bin/env bash
# Builds libpq (PostgreSQL's client library) for 64-bit Windows once per
# machine, for the plant's history server in the Windows build: Debian's own
# postgresql-15 source, at exactly the version of the installed libpq-dev,
# configured for mingw (no readline, ICU, zlib or OpenSSL: the plant's server
# is reached on the plant's network, password by SCRAM) and only
# src/interfaces/libpq made. No package registry here has libpq for mingw.
#
# Installed into a cache folder outside the work tree, one per version and
# compiler version:
#   ${VORNEL_LIBPQ_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/libpq-windows}/<version>-<compiler>
# holding include/ (libpq-fe.h, postgres_ext.h, pg_config_ext.h), lib/libpq.dll.a
# and bin/libpq.dll (which goes beside the .exe). A stamp file marks it
# complete; then the script does nothing. The last line on stdout is the prefix;
# the project is configured with -DPostgreSQL_INCLUDE_DIR=<prefix>/include
# -DPostgreSQL_LIBRARY=<prefix>/lib/libpq.dll.a (scripts/test-windows.sh does this).
#
# Enables the release's source entries (deb-src) as scripts/build-qt-windows.sh
# does: root, or sudo, is needed for that and for installing missing packages.
# Usage: scripts/build-libpq-windows.sh
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=build-qt-windows.sh
. "$script_dir/build-qt-windows.sh"

say() { echo "build-libpq-windows: $*"; }
libpq_step=""
on_libpq_exit() {
  local status=$?
  [ "$status" -ne 0 ] && [ -n "$libpq_step" ] && echo "build-libpq-windows: step '$libpq_step' failed (exit $status)" >&2
  return "$status"
}

libpq_main() {
  trap on_libpq_exit EXIT
  local cache_root version cc gcc_version key prefix scratch
  cache_root="${VORNEL_LIBPQ_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/libpq-windows}"
  "$script_dir/install-missing.sh" dpkg-dev libpq-dev bison flex gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  version="$(dpkg-query -W -f='${Version}' libpq-dev)"
  cc="$(toolchain_value CMAKE_C_COMPILER)"
  gcc_version="$("$cc" -dumpfullversion)"
  key="$version-gcc$gcc_version"
  prefix="$cache_root/$key"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
  scratch="$cache_root/scratch/$key"

  libpq_step="source entries"
  add_source_entries
  libpq_step="fetch postgresql-15 $version"
  mkdir -p "$scratch/download"
  local dsc="$scratch/download/postgresql-15_${version#*:}.dsc"
  [ -f "$dsc" ] || (cd "$scratch/download" && apt-get source -q --download-only "postgresql-15=$version")
  libpq_step="unpack and check the source"
  if [ ! -f "$scratch/source/.unpacked" ]; then
    rm -rf "$scratch/source"
    dpkg-source --require-strong-checksums -x "$dsc" "$scratch/source" >/dev/null
    touch "$scratch/source/.unpacked"
  fi
  libpq_step="configure"
  if [ ! -f "$scratch/source/src/Makefile.global" ]; then
    (cd "$scratch/source" && ./configure --host=x86_64-w64-mingw32 CC="$cc" --without-readline --without-icu \
      --without-zlib --without-openssl >"$scratch/configure.log" 2>&1)
  fi
  libpq_step="make libpq"
  make -C "$scratch/source/src/interfaces/libpq" -j"$(nproc)" >"$scratch/make.log" 2>&1
  libpq_step="install"
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/bin"
  cp "$scratch/source/src/interfaces/libpq/libpq-fe.h" "$scratch/source/src/include/postgres_ext.h" \
    "$scratch/source/src/include/pg_config_ext.h" "$prefix/include/"
  cp "$scratch/source/src/interfaces/libpq/libpq.dll" "$prefix/bin/"
  # On mingw libpq.a is the import library of libpq.dll.
  cp "$scratch/source/src/interfaces/libpq/libpq.a" "$prefix/lib/libpq.dll.a"
  touch "$prefix/.complete"
  rm -rf "$scratch"
  libpq_step=""
  echo "$prefix"
}

libpq_main "$@"
