#!/usr/bin/env bash
# Builds SQLite for 64-bit Windows once per machine, for the calibration
# history of the Windows build: Debian's own sqlite3 source, at exactly the
# version of the installed libsqlite3-dev, made into its one-file form
# (sqlite3.c, sqlite3.h) and compiled into a static library with the C
# compiler of cmake/mingw-w64-x86_64.cmake. No package registry here has SQLite
# for mingw.
#
# Installed into a cache folder outside the work tree, one per SQLite version
# and compiler version:
#   ${VORNEL_SQLITE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/sqlite-windows}/<version>-<compiler>-<digest>
# holding include/sqlite3.h, src/sqlite3.c and lib/libsqlite3.a (the digest is
# of the compile options below). A stamp file written after the install marks
# it complete; then the script does nothing. A failure names its step; the
# scratch folder (<cache>/scratch/<key>/) is removed after a good install.
# The last line on stdout is the installed prefix; the project is configured
# with -DSQLite3_INCLUDE_DIR=<prefix>/include -DSQLite3_LIBRARY=<prefix>/lib/libsqlite3.a
# (scripts/test-windows.sh does this).
#
# Enables the release's source entries (deb-src) as scripts/build-qt-windows.sh
# does: root, or sudo, is needed for that and for installing missing packages.
# Usage: scripts/build-sqlite-windows.sh
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Its functions only: the toolchain's values and the source entries.
# shellcheck source=build-qt-windows.sh
. "$script_dir/build-qt-windows.sh"

say() { echo "build-sqlite-windows: $*"; }
sqlite_step=""
on_sqlite_exit() {
  local status=$?
  [ "$status" -ne 0 ] && [ -n "$sqlite_step" ] && echo "build-sqlite-windows: step '$sqlite_step' failed (exit $status)" >&2
  return "$status"
}

# The same library from the same source on every machine: no load_extension
# (nothing is loaded at run time), threads as the programs use them.
sqlite_cflags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION=1)

sqlite_main() {
  trap on_sqlite_exit EXIT
  local cache_root version cc gcc_version key prefix scratch
  cache_root="${VORNEL_SQLITE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/sqlite-windows}"
  "$script_dir/install-missing.sh" dpkg-dev tcl libsqlite3-dev gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  version="$(dpkg-query -W -f='${Version}' libsqlite3-dev)"
  cc="$(toolchain_value CMAKE_C_COMPILER)"
  gcc_version="$("$cc" -dumpfullversion)"
  key="$version-gcc$gcc_version-$(printf '%s\n' "${sqlite_cflags[@]}" | sha256sum | cut -c1-8)"
  prefix="$cache_root/$key"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
  scratch="$cache_root/scratch/$key"

  sqlite_step="source entries"
  add_source_entries
  sqlite_step="fetch sqlite3 $version"
  mkdir -p "$scratch/download"
  local dsc="$scratch/download/sqlite3_${version#*:}.dsc"
  [ -f "$dsc" ] || (cd "$scratch/download" && apt-get source -q --download-only "sqlite3=$version")
  sqlite_step="unpack and check the source"
  if [ ! -f "$scratch/source/.unpacked" ]; then
    rm -rf "$scratch/source"
    # dpkg-source checks every file against the checksums in the .dsc.
    dpkg-source --require-strong-checksums -x "$dsc" "$scratch/source" >/dev/null
    touch "$scratch/source/.unpacked"
  fi
  sqlite_step="make sqlite3.c"
  mkdir -p "$scratch/build"
  if [ ! -f "$scratch/build/sqlite3.c" ]; then
    (cd "$scratch/build" && ../source/configure >/dev/null && make sqlite3.c >/dev/null)
  fi
  sqlite_step="compile"
  "$cc" "${sqlite_cflags[@]}" -c "$scratch/build/sqlite3.c" -o "$scratch/build/sqlite3.o"
  sqlite_step="install"
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/src"
  # D: no time stamps or owners in the archive, so that builds compare equal.
  x86_64-w64-mingw32-ar rcsD "$prefix/lib/libsqlite3.a" "$scratch/build/sqlite3.o"
  cp "$scratch/build/sqlite3.h" "$scratch/build/sqlite3ext.h" "$prefix/include/"
  cp "$scratch/build/sqlite3.c" "$prefix/src/"
  touch "$prefix/.complete"
  rm -rf "$scratch"
  sqlite_step=""
  echo "$prefix"
}

sqlite_main "$@"
