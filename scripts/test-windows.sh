#!/usr/bin/env bash
# The Windows build: the window (vornel-cal.exe, against Qt for Windows from
# scripts/build-qt-windows.sh, built once per machine), vornel-cli.exe and the
# tests of every layer, cross-compiled with mingw-w64; the tests run through
# ctest under wine (the window's with Qt's offscreen platform), the deploy
# folder build-win/deploy/ is made and checked (tests/win32/deploy_test.sh),
# then vornel-cli.exe runs against the Linux vornel-sim beside the Linux
# vornel-cli (tests/win32/cli_end_to_end.sh), and pushes to a PostgreSQL server
# on the loopback beside it (tests/win32/plant_push_wine.sh). The simulator's pseudo-terminal
# is mapped as COM9 in a private wine prefix; the COM links wine makes itself
# (com1 -> /dev/ttyS0, which may be the kernel console) are removed or made
# harmless before any program runs, and the script fails if one to a ttyS line
# remains. Last, the programs are built once more, alone, in build-win-again/,
# and the two deploy folders, installers and zips are compared byte for byte
# (tests/win32/two_builds_test.sh).
# Installs what is missing; builds in build-win/. The Linux build in build/
# gives the simulated unit, the Linux vornel-cli and the icon's renderer.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
# Reproducible, as scripts/package.sh: the time stamps the build writes (the
# programs' and DLLs' headers, the icons rcc embeds, the zip's file times) are
# the last commit's time; one the caller sets wins.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    release_date=$(sed -n 's/^set(VORNEL_RELEASE_DATE \([0-9-]*\))$/\1/p' CMakeLists.txt)
    SOURCE_DATE_EPOCH=$(date -u -d "$release_date" +%s)
  fi
fi
export SOURCE_DATE_EPOCH

scripts/install-missing.sh cmake ninja-build googletest g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  wine wine64

build_dir=$root/build-win
toolchain=$root/cmake/mingw-w64-x86_64.cmake
gtest_prefix=$build_dir/googletest
test_com=9
# The contract tests' own simulated unit, so that they never wait for the link
# tests' COM port (tests/contract).
contract_com=10

# GoogleTest from Debian's sources, built once with the same toolchain.
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=ON >/dev/null
  cmake --build "$build_dir/googletest-build" -j "$(nproc)"
  cmake --install "$build_dir/googletest-build" >/dev/null
fi

# A headless prefix of our own; its server kept running while tests start
# (0.2 s per test process instead of 4 s), stopped at the end.
export WINEPREFIX=$build_dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  # wineboot's exit status says little; the prefix's C: drive says whether it worked.
  wineboot -i >/dev/null 2>&1 || true
  [ -d "$WINEPREFIX/drive_c" ] || { echo "wineboot could not make $WINEPREFIX" >&2; exit 1; }
fi
wineserver -p 2>/dev/null || true  # 2: one already runs for this prefix
# Start wine's own services now, with no pipe of ours: started by the first test
# program they would inherit its output pipe and keep ctest waiting for its end.
wine cmd /c exit </dev/null >/dev/null 2>&1

# wine links com1 to /dev/ttyS0 (here the kernel console) whenever its server
# starts: with the server up, every COM link it made goes, and any that comes
# back leads to a plain file. cmake/wine-run.sh does the same when a test finds
# the server gone and starts a new one. Only our own COM link, made below, leads
# to a serial line; the script fails if a link to a ttyS line remains.
scripts/wine-com-links.sh all
scripts/wine-com-links.sh check

sim_pid=
contract_sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$contract_sim_pid" ] && kill "$contract_sim_pid" 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com$test_com" "$WINEPREFIX/dosdevices/com$contract_com"
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# The simulated unit, the Linux vornel-cli to compare with and the icon's
# renderer (Qt for Windows has no Svg module) are Linux programs.
icon_render=$root/build/data/icon/vornel-icon-render
# Brought up to date when they are there: the Windows programs are compared
# with the Linux ones of the same sources.
if [ -x build/src/sim/vornel-sim ] && [ -x build/src/cli/vornel-cli ] && [ -x "$icon_render" ]; then
  cmake --build build -j "$(nproc)" --target vornel-sim vornel-cli vornel-icon-render
else
  scripts/setup.sh
fi

# Qt for Windows, which the package registries here lack: built once per
# machine; the script's last line is its prefix.
qt_prefix=$(scripts/build-qt-windows.sh | tail -n 1)
[ -f "$qt_prefix/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "no Qt for Windows in '$qt_prefix'" >&2; exit 1; }
# SQLite for the calibration history, from Debian's source the same way.
sqlite_prefix=$(scripts/build-sqlite-windows.sh | tail -n 1)
[ -f "$sqlite_prefix/lib/libsqlite3.a" ] || { echo "no SQLite for Windows in '$sqlite_prefix'" >&2; exit 1; }
# libpq for the plant's history server, from Debian's postgresql-15 source.
libpq_prefix=$(scripts/build-libpq-windows.sh | tail -n 1)
[ -f "$libpq_prefix/bin/libpq.dll" ] || { echo "no libpq for Windows in '$libpq_prefix'" >&2; exit 1; }

# As scripts/setup.sh: CI (CI=true) treats every warning as an error.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
# moc, rcc and uic are the host's (qt6-base-dev-tools, the same Qt version).
configure=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DVORNEL_BUILD_BENCH=OFF -DVORNEL_WERROR="$werror"
  -DVORNEL_QT_WINDOWS_PREFIX="$qt_prefix" -DCMAKE_PREFIX_PATH="$qt_prefix" -DQt6_DIR="$qt_prefix/lib/cmake/Qt6"
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DVORNEL_HOST_ICON_RENDER="$icon_render"
  -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.a"
  -DPostgreSQL_INCLUDE_DIR="$libpq_prefix/include" -DPostgreSQL_LIBRARY="$libpq_prefix/lib/libpq.dll.a")
cmake -S . -B "$build_dir" "${configure[@]}" -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" >/dev/null
# The window's test programs load Qt's DLLs from its prefix, which load the
# compiler's runtime DLLs (libstdc++, libgcc_s, libwinpthread), and its plugins
# (offscreen) from there; the build lists their tests by running them.
runtime_dir() { dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")")"; }
export WINEPATH="Z:$qt_prefix/bin;Z:$(runtime_dir libstdc++-6.dll);Z:$(runtime_dir libwinpthread-1.dll);Z:$libpq_prefix/bin"
export QT_PLUGIN_PATH="$qt_prefix/plugins" QT_QPA_PLATFORM=offscreen
cmake --build "$build_dir" -j "$(nproc)"
# The folder a PC gets: the programs with what they load (build-win/deploy/).
cmake --build "$build_dir" --target deploy
coproc SIM { exec build/src/sim/vornel-sim --factory; }
sim_pid=$SIM_PID
read -r -t 10 device <&"${SIM[0]}"
case "$device" in /dev/pts/*) ;; *) echo "vornel-sim gave no pseudo-terminal: '$device'" >&2; exit 1 ;; esac
build/src/sim/vornel-sim --factory >"$build_dir/contract-sim.out" &
contract_sim_pid=$!
contract_device=
for _ in $(seq 100); do
  contract_device=$(head -n 1 "$build_dir/contract-sim.out")
  [ -n "$contract_device" ] && break
  sleep 0.1
done
case "$contract_device" in /dev/pts/*) ;; *) echo "vornel-sim gave no pseudo-terminal: '$contract_device'" >&2; exit 1 ;; esac
scripts/wine-com-links.sh tty  # a server started again during the build made them anew
ln -sfn "$device" "$WINEPREFIX/dosdevices/com$test_com"
ln -sfn "$contract_device" "$WINEPREFIX/dosdevices/com$contract_com"
scripts/wine-com-links.sh check

# Programs wine broke and cmake/wine-run.sh ran once more are listed after the run.
retry_log=$build_dir/wine-retries.log
rm -f "$retry_log"
ctest_status=0
VORNEL_WINE_RETRY_LOG=$retry_log VORNEL_TEST_COM=$test_com VORNEL_CONTRACT_COM=$contract_com \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300 -LE installer || ctest_status=$?
if [ -s "$retry_log" ]; then
  echo "test-windows: wine broke these runs; each was run once more and its second run counted:"
  cat "$retry_log"
fi
[ "$ctest_status" = 0 ] || exit "$ctest_status"
kill "$sim_pid" "$contract_sim_pid" 2>/dev/null || true
wait "$sim_pid" "$contract_sim_pid" 2>/dev/null || true
sim_pid=
contract_sim_pid=
rm -f "$WINEPREFIX/dosdevices/com$test_com" "$WINEPREFIX/dosdevices/com$contract_com"

tests/win32/deploy_test.sh "$build_dir/deploy" "$(sed -n 's/^project(vornel_cal VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)"
scripts/wine-com-links.sh tty
scripts/wine-com-links.sh check
tests/win32/cli_end_to_end.sh "$root/build" "$build_dir" "$test_com"
# vornel-cli.exe and the Linux vornel-cli pushing at once to a PostgreSQL server on the loopback.
scripts/install-missing.sh postgresql
tests/win32/plant_push_wine.sh "$root/build" "$build_dir" "$libpq_prefix/bin"
ctest --test-dir "$build_dir" --output-on-failure -L installer --no-tests=error  # tests/scripts/windows_installer_test.sh

# Reproducible: a second build of the programs alone (no tests), in another
# folder and later, gives the same deploy folder, installer and zip.
again_dir=$root/build-win-again
rm -rf "$again_dir"
again_started=$(date +%s)
cmake -S . -B "$again_dir" "${configure[@]}" -DVORNEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$again_dir" -j "$(nproc)" --target deploy
echo "test-windows: the second build took $(( $(date +%s) - again_started )) s"
tests/win32/two_builds_test.sh "$root" "$build_dir/deploy" "$again_dir/deploy"
rm -rf "$again_dir"
echo "test-windows: $(( $(date +%s) - started )) s"
