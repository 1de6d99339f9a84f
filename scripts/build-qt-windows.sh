#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows once per machine, for the window's Windows
# build: Debian's own qt6-base source, at exactly the version of the installed
# qt6-base-dev, cross-compiled with the compilers of
# cmake/mingw-w64-x86_64.cmake and the host's moc, rcc and uic. Only what the
# window and its tests need is built: Core, Gui, Widgets, Test, the Windows and
# offscreen platform plugins, the Windows styles, shared (DLLs beside the .exe).
#
# Installed into a cache folder outside the work tree, one per Qt version and
# compiler version:
#   ${VORNEL_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/qt-windows}/<qt version>-<compiler>-<digest>
# (the digest is of the options and source changes below).
# A stamp file written after the install marks it complete; then the script does
# nothing. Steps and their seconds are shown; a failure names its step. A failed
# build leaves its folder (<cache>/scratch/<key>/) so that a re-run goes on where
# it stopped; after a good install the scratch folder is removed.
# The last line on stdout is the installed prefix.
#
# Enables the release's source entries (deb-src) when there are none: root, or
# sudo, is needed for that and for installing missing packages.
# Usage: scripts/build-qt-windows.sh
# VORNEL_APT_SOURCES names another folder than /etc/apt to look for and add the
# source entries in (the tests use it).
# Sourced, it only defines its functions (the tests use them).
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$script_dir")"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
steps=8
step_no=0
step_name=""
step_started=0
step_cpu=0
clock_ticks="$(getconf CLK_TCK)"

say() { echo "build-qt-windows: $*"; }

# Marks the start of step N of the run, closing the previous one.
step() {
  end_step
  step_no="$1"
  step_name="$2"
  step_started=$(date +%s)
  step_cpu=$(cpu_seconds)
  say "step $step_no/$steps: $step_name"
}
end_step() {
  if [ -n "$step_name" ]; then
    say "step $step_no/$steps done in $(($(date +%s) - step_started)) s (processor $(($(cpu_seconds) - step_cpu)) s)"
    step_name=""
  fi
}
# Processor seconds (user and system) of this script's finished children and
# theirs: on a shared machine the fair measure of a step's work. Read from the
# kernel's record of the script's shell ($$ even in a subshell): cutime and
# cstime, the 14th and 15th fields after the command name in parentheses.
cpu_seconds() {
  local stat fields
  read -r stat <"/proc/$$/stat"
  read -ra fields <<<"${stat##*) }"
  echo $(((fields[13] + fields[14]) / clock_ticks))
}
# On any failure the step in progress is named.
on_exit() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -n "$step_name" ]; then
    echo "build-qt-windows: step $step_no/$steps ($step_name) failed (exit $status)" >&2
  fi
}

# The value of set(NAME value) in the project's toolchain file.
toolchain_value() {
  sed -n "s/^set($1 \\([^ )]*\\))\$/\\1/p" "$toolchain"
}

# "<qt6-base-dev version>-gcc<mingw g++ version>-<build digest>", e.g.
# 6.4.2+dfsg-10-gcc12-posix-1a2b3c4d (Debian's mingw g++ names its thread model
# in its version): a Qt built by another compiler, with other options or other
# changes to its source is not reused.
cache_key() {
  local qt_version gcc_version
  qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
  gcc_version="$("$(toolchain_value CMAKE_CXX_COMPILER)" -dumpfullversion)"
  [ -n "$qt_version" ] && [ -n "$gcc_version" ] || return 1
  echo "$qt_version-gcc$gcc_version-$(build_digest)"
}

# Eight hex digits of a digest of what decides the build besides the versions:
# the configure options and the functions that change the source.
build_digest() {
  { printf '%s\n' "${qt_options[@]}"; declare -f patch_source replace_text; } | sha256sum | cut -c1-8
}

# Replaces the text FROM by TO in FILE (plain text, every occurrence); fails,
# saying what was not found, when FILE does not hold FROM.
replace_text() {
  local file="$1" from="$2" to="$3"
  if ! [ -f "$file" ] || ! FROM="$from" perl -0ne 'exit(index($_, $ENV{FROM}) < 0)' "$file"; then
    echo "build-qt-windows: '$from' not found in $file: this Qt source differs from the one the patches were made for" >&2
    return 1
  fi
  FROM="$from" TO="$to" perl -0pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$file"
}

# The changes Debian's source needs to build for Windows as cut here:
# - its +dfsg tarball has no wintab.h, so tablet input is left out of the
#   Windows platform plugin (turning the public tabletevent feature off
#   instead would rebuild most of Gui);
# - with OpenGL off, the Windows window still asks for a dynamic OpenGL;
# - the Windows plugin offers the DirectWrite font database (an option, not
#   the default) whenever DirectWrite 3 is there, but Gui builds it only with
#   Direct2D, which is left out.
patch_source() {
  local source="$1" windows="$1/src/plugins/platforms/windows" file
  local tablet_files=()
  mapfile -t tablet_files < <(grep -rlF 'QT_CONFIG(tabletevent)' "$windows" 2>/dev/null || true)
  if [ ${#tablet_files[@]} -eq 0 ]; then
    echo "build-qt-windows: 'QT_CONFIG(tabletevent)' not found in $windows: this Qt source differs from the one the patches were made for" >&2
    return 1
  fi
  for file in "${tablet_files[@]}"; do
    replace_text "$file" 'QT_CONFIG(tabletevent)' '0'
  done
  for file in "$windows/CMakeLists.txt" "$source/src/plugins/platforms/direct2d/CMakeLists.txt"; do
    replace_text "$file" 'CONDITION QT_FEATURE_tabletevent' 'CONDITION OFF'
  done
  replace_text "$windows/qwindowswindow.cpp" 'QT_CONFIG(dynamicgl)' '0'
  replace_text "$windows/qwindowsintegration.cpp" $'#if QT_CONFIG(directwrite3)\n        if (d->m_options & QWindowsIntegration::FontDatabaseDirectWrite)' \
    $'#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)\n        if (d->m_options & QWindowsIntegration::FontDatabaseDirectWrite)'
}

# What the window needs and no more (each cut's saving is listed in README).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
  # Modules the window does not use.
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF
  # Plugins it does not load: image formats other than PNG (built into Gui),
  # the Direct2D platform (a second copy of the Windows one).
  -DFEATURE_imageformatplugin=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_direct2d=OFF
  -DFEATURE_vulkan=OFF
  # Text shaping: Latin text needs none (the Windows and FreeType font engines
  # draw it without HarfBuzz).
  -DFEATURE_harfbuzz=OFF
  # Widgets and dialogs the window does not use (Qt's file dialog keeps its
  # list and tree views, completer, splitter and tool buttons).
  -DFEATURE_graphicsview=OFF
  -DFEATURE_graphicseffect=OFF
  -DFEATURE_mdiarea=OFF
  -DFEATURE_calendarwidget=OFF
  -DFEATURE_datetimeedit=OFF
  -DFEATURE_dial=OFF
  -DFEATURE_lcdnumber=OFF
  -DFEATURE_splashscreen=OFF
  -DFEATURE_toolbox=OFF
  -DFEATURE_commandlinkbutton=OFF
  -DFEATURE_fontcombobox=OFF
  -DFEATURE_keysequenceedit=OFF
  -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_textbrowser=OFF
  -DFEATURE_wizard=OFF
  -DFEATURE_fontdialog=OFF
  -DFEATURE_colordialog=OFF
  -DFEATURE_errormessage=OFF
  -DFEATURE_progressdialog=OFF
  -DFEATURE_columnview=OFF
  -DFEATURE_listwidget=OFF
  -DFEATURE_treewidget=OFF
  -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_undoview=OFF
  -DFEATURE_undogroup=OFF
  -DFEATURE_undostack=OFF
  -DFEATURE_undocommand=OFF
  -DFEATURE_whatsthis=OFF
  -DFEATURE_gestures=OFF
  -DFEATURE_scroller=OFF
  # Gui and Core extras it does not use.
  -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_movie=OFF
  -DFEATURE_sessionmanager=OFF
  -DFEATURE_systemtrayicon=OFF
  -DFEATURE_imageformat_ppm=OFF
  -DFEATURE_sharedmemory=OFF
  -DFEATURE_systemsemaphore=OFF
  -DFEATURE_jalalicalendar=OFF
  -DFEATURE_islamiccivilcalendar=OFF
  -DFEATURE_hijricalendar=OFF
  -DFEATURE_transposeproxymodel=OFF
  -DFEATURE_concatenatetablesproxymodel=OFF
  -DFEATURE_itemmodeltester=OFF
  # Qt's own copies, so that no DLL of the build machine is needed.
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
)

# Features the window, its tests and Qt's own file dialog need. Qt turns a
# feature off without a word when one it depends on is off, so configure is
# checked against this list.
qt_needed_features=(
  widgets gui testlib thread library settings process temporaryfile filesystemiterator regularexpression
  accessibility clipboard desktopservices shortcut action animation validator draganddrop tooltip contextmenu
  freetype png imageformat_png pdf texthtmlparser cssparser style_stylesheet style_fusion style_windows
  style_windowsvista
  dialog dialogbuttonbox messagebox filedialog pushbutton radiobutton checkbox buttongroup groupbox lineedit
  label combobox progressbar textedit scrollbar menu splitter stackedwidget toolbutton itemviews listview
  treeview tableview tablewidget completer fscompleter filesystemmodel filesystemwatcher proxymodel
  sortfilterproxymodel standarditemmodel mimetype
)

# Fails naming every needed feature that configure in BUILD_DIR left off.
check_features() {
  local missing
  missing="$(printf '%s\n' "${qt_needed_features[@]}" |
    grep -vxF -f <(sed -n 's/^QT_FEATURE_\(.*\):INTERNAL=ON$/\1/p' "$1/CMakeCache.txt" 2>/dev/null) || true)"
  if [ -n "$missing" ]; then
    echo "build-qt-windows: configure left off what the window needs: ${missing//$'\n'/ }" >&2
    return 1
  fi
}

# Adds the release's source entries (deb-src) when there are none, so that
# apt-get source can fetch Debian's sources (scripts/build-sqlite-windows.sh
# uses it too).
add_source_entries() {
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  local apt="${VORNEL_APT_SOURCES:-/etc/apt}"
  if grep -qsE '^[[:space:]]*deb-src[[:space:]]' "$apt/sources.list" "$apt"/sources.list.d/*.list ||
     grep -qsE '^Types:.*deb-src' "$apt"/sources.list.d/*.sources; then
    say "a deb-src entry is there already"
  else
    local codename entry
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    [ -n "$codename" ] || { echo "build-qt-windows: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
    # The release's deb entry, as a deb-src one: its stanza from a .sources
    # file, or its line from a .list file.
    entry="$(awk -v rel="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      /(^|\n)Types:[^\n]*deb/ && $0 ~ "\nSuites:[^\n]*[ \t]" rel "([ \t]|$|\n)" {
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) print "Types: deb-src"; else if ($i !~ /^#/) print $i
        }
        exit
      }' "$apt"/sources.list.d/*.sources 2>/dev/null || true)"
    if [ -n "$entry" ]; then
      printf '%s\n' "$entry" | "${sudo_cmd[@]}" tee "$apt/sources.list.d/vornel-deb-src.sources" >/dev/null
    else
      entry="$(grep -hE "^[[:space:]]*deb[[:space:]].*[[:space:]]$codename([[:space:]]|\$)" \
        "$apt/sources.list" "$apt"/sources.list.d/*.list 2>/dev/null | head -n 1 || true)"
      [ -n "$entry" ] || { echo "build-qt-windows: no deb entry for $codename to copy" >&2; exit 1; }
      echo "${entry/deb/deb-src}" | "${sudo_cmd[@]}" tee "$apt/sources.list.d/vornel-deb-src.list" >/dev/null
    fi
    say "added a deb-src entry for $codename"
    "${sudo_cmd[@]}" apt-get update -qq
  fi
}

main() {
  trap on_exit EXIT
  local cache_root key prefix scratch version
  cache_root="${VORNEL_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/qt-windows}"

  "$script_dir/install-missing.sh" dpkg-dev perl-base cmake ninja-build qt6-base-dev qt6-base-dev-tools \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  key="$(cache_key)" || { echo "build-qt-windows: cannot tell the Qt or compiler version" >&2; exit 1; }
  prefix="$cache_root/$key"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
  version="${key%%-gcc*}"
  scratch="$cache_root/scratch/$key"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

  step 1 "source entries"
  add_source_entries

  step 2 "fetch qt6-base $version"
  mkdir -p "$scratch/download"
  local dsc="$scratch/download/qt6-base_${version#*:}.dsc"
  if [ -f "$dsc" ]; then
    say "fetched already"
  else
    (cd "$scratch/download" && apt-get source -q --download-only "qt6-base=$version")
  fi

  step 3 "unpack and check the source"
  if [ -f "$scratch/source/.unpacked" ]; then
    say "unpacked already"
  else
    rm -rf "$scratch/source"
    # dpkg-source checks every file against the checksums in the .dsc.
    dpkg-source --require-strong-checksums -x "$dsc" "$scratch/source" >/dev/null
    touch "$scratch/source/.unpacked"
  fi

  step 4 "patch the source"
  if [ -f "$scratch/source/.patched" ]; then
    say "patched already"
  else
    patch_source "$scratch/source"
    touch "$scratch/source/.patched"
  fi

  step 5 "configure"
  # The project's compilers, in a toolchain of Qt's own (the project's runs
  # programs through wine and links them statically).
  mkdir -p "$scratch/build"
  cat >"$scratch/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $(toolchain_value CMAKE_C_COMPILER))
set(CMAKE_CXX_COMPILER $(toolchain_value CMAKE_CXX_COMPILER))
set(CMAKE_RC_COMPILER $(toolchain_value CMAKE_RC_COMPILER))
set(CMAKE_FIND_ROOT_PATH $(toolchain_value CMAKE_FIND_ROOT_PATH))
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  cmake -S "$scratch/source" -B "$scratch/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$scratch/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${qt_options[@]}"
  check_features "$scratch/build"

  step 6 "build ($(ninja -C "$scratch/build" -t commands | wc -l) steps)"
  cmake --build "$scratch/build" --parallel "$(nproc)"

  step 7 "install into $prefix"
  rm -rf "$prefix"
  cmake --install "$scratch/build" >/dev/null
  local needed
  for needed in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll plugins/platforms/qwindows.dll \
    plugins/platforms/qoffscreen.dll plugins/styles/qwindowsvistastyle.dll lib/cmake/Qt6/Qt6Config.cmake; do
    [ -f "$prefix/$needed" ] || { echo "build-qt-windows: $needed was not installed" >&2; exit 1; }
  done

  step 8 "clean up"
  rm -rf "$scratch"
  rmdir "$cache_root/scratch" 2>/dev/null || true
  say "installed: $(du -sh "$prefix" | cut -f1)"
  # Written last: its presence means the whole install is there.
  date -u +%FT%TZ >"$prefix/.complete"
  end_step
  echo "$prefix"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
