#!/usr/bin/env bash
# scripts/build-qt-windows.sh with stand-ins for the package tools, the
# compiler, cmake and ninja (nothing is fetched or built): the cache folder's
# name, the source entry it adds, its steps in order with the prefix last,
# nothing done when the stamp is there, and a failing step named (patch text
# missing, a needed feature left off by configure, a plugin not installed) with
# no stamp left behind.
#
#   build_qt_windows_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
script="$source_dir/scripts/build-qt-windows.sh"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/apt"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"

# Each stand-in notes its call; dpkg-query answers as for installed packages.
standin() {
  { printf '#!/usr/bin/env bash\necho "%s $*" >>"%s/calls"\n' "$1" "$work"; cat; } >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
standin dpkg-query <<'EOF'
case "$*" in
  *Status*) echo "install ok installed" ;;
  *qt6-base-dev*) echo "${FAKE_QT_VERSION:-6.4.2+dfsg-10}" ;;
esac
EOF
standin x86_64-w64-mingw32-g++-posix <<'EOF'
[ "$1" = -dumpfullversion ] && echo "${FAKE_GCC_VERSION:-12-posix}"
EOF
standin sudo <<'EOF'
exec "$@"
EOF
standin apt-get <<'EOF'
if [ "$1" = source ]; then touch "qt6-base_${4#qt6-base=}.dsc"; fi
EOF
# The unpacked source: the texts the patches change, but those named in
# FAKE_QT_MISSING.
standin dpkg-source <<'EOF'
dest="$4"
mkdir -p "$dest/src/plugins/platforms/windows" "$dest/src/plugins/platforms/direct2d"
w="$dest/src/plugins/platforms/windows"
echo '#if QT_CONFIG(tabletevent)' >"$w/qwindowscontext.cpp"
printf '#if QT_CONFIG(tabletevent) // pen\n#if QT_CONFIG(directwrite3)\n        if (d->m_options & QWindowsIntegration::FontDatabaseDirectWrite)\n' \
  >"$w/qwindowsintegration.cpp"
printf 'qt_internal_extend_target(P CONDITION QT_FEATURE_tabletevent\n' >"$w/CMakeLists.txt"
printf 'qt_internal_extend_target(D CONDITION QT_FEATURE_tabletevent\n' >"$dest/src/plugins/platforms/direct2d/CMakeLists.txt"
echo '#if QT_CONFIG(dynamicgl)' >"$w/qwindowswindow.cpp"
[ -z "${FAKE_QT_MISSING:-}" ] || sed -i "s/$FAKE_QT_MISSING/gone/" "$w"/* "$dest"/src/plugins/platforms/direct2d/*
EOF
# Configure's cache: the features in FAKE_QT_FEATURES on, but those in
# FAKE_QT_FEATURES_OFF (off) and FAKE_QT_FEATURES_ABSENT (not there at all).
standin cmake <<'EOF'
case "$1" in
  -S)
    for a in "$@"; do case "$a" in -DCMAKE_INSTALL_PREFIX=*) echo "${a#*=}" >"$4/prefix" ;; esac; done
    for f in $FAKE_QT_FEATURES; do
      case " ${FAKE_QT_FEATURES_ABSENT:-} " in *" $f "*) continue ;; esac
      case " ${FAKE_QT_FEATURES_OFF:-} " in *" $f "*) v=OFF ;; *) v=ON ;; esac
      printf 'FEATURE_%s:BOOL=%s\nQT_FEATURE_%s:INTERNAL=%s\n' "$f" "$v" "$f" "$v"
    done >"$4/CMakeCache.txt" ;;
  --install)
    p="$(cat "$2/prefix")"
    for f in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll plugins/platforms/qwindows.dll \
      plugins/platforms/qoffscreen.dll plugins/styles/qwindowsvistastyle.dll lib/cmake/Qt6/Qt6Config.cmake; do
      case " ${FAKE_QT_NOT_INSTALLED:-} " in *" $f "*) continue ;; esac
      mkdir -p "$(dirname "$p/$f")"; echo x >"$p/$f"
    done ;;
esac
EOF
standin ninja <<'EOF'
printf 'cc a\ncc b\ncc c\n'
EOF

# The script's own lists: what configure must leave on, what it is told.
in_script() { bash -c 'source "$1" && eval "$2"' _ "$script" "$1"; }
needed="$(in_script 'echo "${qt_needed_features[*]}"')"
export FAKE_QT_FEATURES="$needed harfbuzz"
options="$(in_script 'printf "%s\n" "${qt_options[@]}"')"

cache="$work/cache"
key="$(PATH="$work/bin:$PATH" in_script cache_key)"
prefix="$cache/$key"
run() {
  rm -f "$work/calls"
  PATH="$work/bin:$PATH" VORNEL_QT_WINDOWS_CACHE="$cache" VORNEL_APT_SOURCES="$work/apt" "$script" \
    >"$work/out" 2>"$work/err"
}
# The calls but the version look-ups.
calls() { grep -v -e '^dpkg-query ' -e '^x86_64-w64-mingw32-g++-posix -dumpfullversion$' "$work/calls" 2>/dev/null; }

# The cache folder's name: the Qt package's version, the compiler's, and a
# digest of the build's options and source changes.
digest="${key##*-}"
[[ "$digest" =~ ^[0-9a-f]{8}$ ]] || fail "no digest of the build at the end of the cache key '$key'"
for row in "6.4.2+dfsg-10 12-posix 6.4.2+dfsg-10-gcc12-posix" "6.4.2+dfsg-11 12-posix 6.4.2+dfsg-11-gcc12-posix" \
  "1:6.5.0-1 13-win32 1:6.5.0-1-gcc13-win32"; do
  read -r qt gcc expected <<<"$row"
  got="$(PATH="$work/bin:$PATH" FAKE_QT_VERSION="$qt" FAKE_GCC_VERSION="$gcc" in_script cache_key)"
  [ "$got" = "$expected-$digest" ] || fail "cache key for Qt $qt, g++ $gcc: '$got', not '$expected-$digest'"
done
# A Qt built with other options or other changes to its source is another
# folder: one option more, one less, one changed, a patch changed.
changes=('qt_options+=(-DFEATURE_movie=ON)' 'unset "qt_options[-1]"' 'qt_options[0]=-DCMAKE_BUILD_TYPE=Debug'
  'eval "$(declare -f patch_source | sed "s/dynamicgl/dynamic_gl/")"')
mapfile -t changed_keys < <(PATH="$work/bin:$PATH" bash -c 'source "$1"; shift; for c; do (eval "$c" && cache_key); done' \
  _ "$script" "${changes[@]}")
for i in "${!changes[@]}"; do
  [ -n "${changed_keys[i]:-}" ] && [ "${changed_keys[i]}" != "$key" ] ||
    fail "cache key unchanged after '${changes[i]}': '${changed_keys[i]:-}'"
done

# Configure must leave on what the window needs; no option turns one off.
for feature in accessibility filedialog fscompleter treeview listview splitter style_windowsvista style_fusion freetype \
  tablewidget pdf process; do
  [[ " $needed " = *" $feature "* ]] || fail "'$feature' is not among the features checked after configure"
done
for feature in $needed; do
  ! grep -qx -- "-DFEATURE_$feature=OFF" <<<"$options" || fail "an option turns off '$feature', which the window needs"
done

# A fresh machine: a deb-src copy of the release's deb entry, then every step
# in order, the stamp, the prefix on the last line, the scratch folder gone.
mkdir -p "$work/apt/sources.list.d"
cat >"$work/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: http://example.org/other
Suites: other-release
Components: main

Types: deb
# a comment
URIs: http://example.org/debian
Suites: $codename $codename-updates
Components: main contrib
Signed-By: /usr/share/keyrings/example.gpg
EOF
run
status=$?
[ "$status" -eq 0 ] || fail "a fresh build: exit $status: $(cat "$work/err")"
expected_entry="Types: deb-src
URIs: http://example.org/debian
Suites: $codename $codename-updates
Components: main contrib
Signed-By: /usr/share/keyrings/example.gpg"
[ "$(cat "$work/apt/sources.list.d/vornel-deb-src.sources" 2>/dev/null)" = "$expected_entry" ] ||
  fail "the deb-src entry: $(cat "$work/apt/sources.list.d/vornel-deb-src.sources" 2>&1)"
[ "$(grep -o 'step [0-9]/8: [a-z]*' "$work/out" | tr '\n' ,)" = \
  "step 1/8: source,step 2/8: fetch,step 3/8: unpack,step 4/8: patch,step 5/8: configure,step 6/8: build,step 7/8: install,step 8/8: clean," ] ||
  fail "the steps shown: $(cat "$work/out")"
grep -q '^build-qt-windows: step 6/8: build (3 steps)$' "$work/out" || fail "the build's step count is not shown"
[ "$(tail -n 1 "$work/out")" = "$prefix" ] || fail "the last line is not the prefix: $(tail -n 1 "$work/out")"
[ -f "$prefix/.complete" ] || fail "no stamp after a good install"
[ ! -e "$cache/scratch" ] || fail "the scratch folder is left after a good install"
grep -q "^apt-get update" "$work/calls" && grep -q "^apt-get source -q --download-only qt6-base=6.4.2+dfsg-10$" "$work/calls" ||
  fail "apt-get calls: $(calls)"
grep -q "^cmake -S .*-DCMAKE_INSTALL_PREFIX=$prefix .*-DFEATURE_direct2d=OFF .*-DFEATURE_harfbuzz=OFF" "$work/calls" ||
  fail "configure: $(calls)"

# Run again: nothing but the prefix, and nothing called.
run
status=$?
[ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "$prefix" ] && [ ! -s "$work/err" ] ||
  fail "with the stamp there: exit $status, output '$(cat "$work/out")', errors '$(cat "$work/err")'"
[ -z "$(calls)" ] || fail "with the stamp there, called: $(calls)"

# The cache's default place.
rm -f "$work/calls"
out="$(PATH="$work/bin:$PATH" XDG_CACHE_HOME="$cache/xdg" bash -c 'unset VORNEL_QT_WINDOWS_CACHE; mkdir -p "$2" && touch "$2/.complete" && "$1"' \
  _ "$script" "$cache/xdg/vornel/qt-windows/$key")"
[ "$out" = "$cache/xdg/vornel/qt-windows/$key" ] || fail "under XDG_CACHE_HOME: '$out'"

# A deb-src entry there already (in a .sources file, then in sources.list):
# none added, no apt-get update. Each change the patch step makes must find its
# text, or the run stops at that step. No stamp.
rm -rf "$cache"
rm "$work/apt/sources.list.d/vornel-deb-src.sources"
cp "$work/apt/sources.list.d/debian.sources" "$work/debian.sources"
sed -i 's/^Types: deb$/Types: deb deb-src/' "$work/apt/sources.list.d/debian.sources"
for missing in 'QT_CONFIG(tabletevent)' 'CONDITION QT_FEATURE_tabletevent' 'QT_CONFIG(dynamicgl)' 'FontDatabaseDirectWrite'; do
  if [ "$missing" = 'QT_CONFIG(dynamicgl)' ]; then  # the last ones with the entry in sources.list
    cp "$work/debian.sources" "$work/apt/sources.list.d/debian.sources"
    echo "deb-src http://example.org/debian $codename main" >"$work/apt/sources.list"
  fi
  FAKE_QT_MISSING="$missing" run
  status=$?
  [ "$status" -ne 0 ] || fail "'$missing' missing: the run succeeded"
  grep -qF "build-qt-windows: step 4/8 (patch the source) failed" "$work/err" && grep -qF -- "$missing" "$work/err" &&
    grep -qF "' not found in $cache/scratch/$key/source/src/plugins/platforms/" "$work/err" ||
    fail "'$missing' missing: $(cat "$work/err")"
  ! grep -q "^cmake" "$work/calls" || fail "'$missing' missing: configured anyway"
  ! grep -q "^apt-get update" "$work/calls" || fail "apt-get update with a deb-src entry there"
  [ "$(ls "$work/apt/sources.list.d")" = debian.sources ] ||
    fail "an entry added beside a deb-src one: $(ls "$work/apt/sources.list.d")"
  [ ! -e "$prefix/.complete" ] || fail "'$missing' missing: stamp written"
  rm -rf "$cache"
done
# A feature the window needs left off by configure (off, or not in its cache at
# all): the configure step fails naming each one, nothing is built, no stamp.
for row in "filedialog|" "style_windowsvista accessibility|fscompleter"; do
  off="${row%|*}" absent="${row#*|}"
  FAKE_QT_FEATURES_OFF="$off" FAKE_QT_FEATURES_ABSENT="$absent" run
  status=$?
  [ "$status" -ne 0 ] && grep -qF "build-qt-windows: step 5/8 (configure) failed" "$work/err" ||
    fail "'$off' off, '$absent' absent: exit $status, $(cat "$work/err")"
  named="$(sed -n 's/^build-qt-windows: configure left off what the window needs: //p' "$work/err")"
  [ "$(tr ' ' '\n' <<<"$named" | sort)" = "$(tr ' ' '\n' <<<"$off $absent" | grep . | sort)" ] ||
    fail "'$off' off, '$absent' absent: named '$named'"
  ! grep -q "^cmake --build" "$work/calls" || fail "'$off' off, '$absent' absent: built anyway"
  [ ! -e "$prefix/.complete" ] || fail "'$off' off, '$absent' absent: stamp written"
done
rm -rf "$cache"

# The release's deb entry on a line of sources.list: copied as a deb-src line.
# A plugin missing after the install fails that step, leaves no stamp and keeps
# the build folder for a re-run.
rm "$work/apt/sources.list.d/debian.sources"
echo "deb [signed-by=/k.gpg] http://example.org/debian $codename main" >"$work/apt/sources.list"
FAKE_QT_NOT_INSTALLED=plugins/platforms/qoffscreen.dll run
status=$?
[ "$(cat "$work/apt/sources.list.d/vornel-deb-src.list" 2>&1)" = \
  "deb-src [signed-by=/k.gpg] http://example.org/debian $codename main" ] ||
  fail "the deb-src line: $(cat "$work/apt/sources.list.d/vornel-deb-src.list" 2>&1)"
[ "$status" -ne 0 ] && grep -qF "step 7/8 (install into $prefix) failed" "$work/err" &&
  grep -qF "plugins/platforms/qoffscreen.dll was not installed" "$work/err" || fail "a plugin not installed: $(cat "$work/err")"
[ ! -e "$prefix/.complete" ] || fail "a plugin not installed: stamp written"
[ -d "$cache/scratch/$key/build" ] || fail "the build folder is not kept for a re-run after a failure"
# What the kept folder shows: the project's compilers, the source as changed.
grep -qx "set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)" "$cache/scratch/$key/toolchain.cmake" &&
  grep -qx "set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)" "$cache/scratch/$key/toolchain.cmake" ||
  fail "the toolchain: $(cat "$cache/scratch/$key/toolchain.cmake")"
changed="$cache/scratch/$key/source/src"
[ "$(cat "$changed/plugins/platforms/windows/qwindowscontext.cpp" "$changed/plugins/platforms/windows/qwindowsintegration.cpp" \
  "$changed/plugins/platforms/windows/qwindowswindow.cpp" "$changed/plugins/platforms/windows/CMakeLists.txt" \
  "$changed/plugins/platforms/direct2d/CMakeLists.txt")" = "#if 0
#if 0 // pen
#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)
        if (d->m_options & QWindowsIntegration::FontDatabaseDirectWrite)
#if 0
qt_internal_extend_target(P CONDITION OFF
qt_internal_extend_target(D CONDITION OFF" ] || fail "the source as changed: $(cat "$changed"/plugins/platforms/*/*)"

if [ "$failures" -eq 0 ]; then
  echo "build-qt-windows.sh: cache key, steps, stamp and failures"
  exit 0
fi
exit 1
