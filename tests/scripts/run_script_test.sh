#!/usr/bin/env bash
# scripts/run.sh, the newcomer's run command: its usage, its refusals, and the
# simulated unit's options and console reaching the real vornel-sim, with a
# stand-in for the set-up (nothing is installed or built) and for the window
# (it asks the unit for its status with the real vornel-cli).
#
#   run_script_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1"
build="$2"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/scripts" "$work/build/src/sim" "$work/build/src/instsim" "$work/build/src/app" "$work/state"
cp "$source_dir/scripts/run.sh" "$work/repo/scripts/run.sh"
printf '#!/bin/sh\ntouch "%s/setup-ran"\n' "$work" >"$work/repo/scripts/setup.sh"
ln -s "$build/src/sim/vornel-sim" "$work/build/src/sim/vornel-sim"
ln -s "$build/src/instsim/vornel-bench-sim" "$work/build/src/instsim/vornel-bench-sim"
# The window's stand-in: the status of the unit on COM1 until the pointer stands
# where the test expects it (a console command may take a moment to arrive).
cat >"$work/build/src/app/vornel-cal" <<'STANDIN'
#!/usr/bin/env bash
line=""
for _ in $(seq 1 40); do
  line="$("$RUN_TEST_CLI" status --port "$VORNEL_COM1" --timeout 2 2>&1)" || true
  case "$line" in *"Pointer pos: $RUN_TEST_WANT "*) echo "$line" >"$RUN_TEST_SEEN"; exit 0 ;; esac
done
echo "$line" >"$RUN_TEST_SEEN"
exit 3
STANDIN
chmod +x "$work/repo/scripts/setup.sh" "$work/build/src/app/vornel-cal"

for name in $(compgen -v VORNEL_COM); do unset "$name"; done
export VORNEL_BUILD_DIR="$work/build" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen
export RUN_TEST_CLI="$build/src/cli/vornel-cli" RUN_TEST_SEEN="$work/seen"

# runs run.sh with the given input; status, standard output and error in $status, $out, $err
run() {
  local input="$1"
  shift
  rm -f "$work/seen" "$work/setup-ran"
  (cd "$work" && "$work/repo/scripts/run.sh" "$@" <"$input" >"$work/out" 2>"$work/err")
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}

run /dev/null --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
[[ "$out" == "usage: scripts/run.sh "* ]] || fail "--help does not start with the usage: $out"
for word in --sim --bench --console --help VORNEL_COM3 /dev/ttyUSB0; do
  [[ "$out" == *"$word"* ]] || fail "--help does not name $word"
done
[[ "$out" != *"set -euo"* ]] || fail "--help prints the script's own lines"
[ ! -e "$work/setup-ran" ] || fail "--help ran the set-up"

for args in "--bogus" "/dev/ttyUSB0 /dev/ttyUSB1" "--sim" "--sim --angle=1 /dev/ttyUSB0" "--console /dev/ttyUSB0" \
  "--bench /dev/ttyUSB0" "--bench --sim --angle=1"; do
  read -r -a words <<<"$args"
  run /dev/null "${words[@]}"
  [ "$status" -eq 2 ] || fail "run.sh $args ended with $status, not 2"
  [ -z "$out" ] || fail "run.sh $args printed on standard output: $out"
  [[ "$err" == "run.sh: "* ]] || fail "run.sh $args does not say what is wrong: $err"
done

# The simulator's own options, as one word.
export RUN_TEST_WANT=123.4
run /dev/null --sim '--angle 123.4 --noise 0'
[ "$status" -eq 0 ] || fail "--sim: ended with $status: $err"
grep -q "Pointer pos: 123.4 " "$work/seen" 2>/dev/null || fail "--sim: the unit did not stand at 123.4: $(cat "$work/seen" 2>/dev/null)"
[[ "$out" == *"Simulated unit on /dev/"* ]] || fail "--sim: no simulated unit named: $out"

# The console: commands from the script's input reach the unit, its replies are shown.
printf 'angle 200.5\n' >"$work/typed"
export RUN_TEST_WANT=200.5
run "$work/typed" --console
[ "$status" -eq 0 ] || fail "--console: ended with $status: $err"
grep -q "Pointer pos: 200.5 " "$work/seen" 2>/dev/null || fail "--console: the unit did not stand at 200.5: $(cat "$work/seen" 2>/dev/null)"
[[ "$out" == *"ok angle 200.5"* ]] || fail "--console: the simulator's reply is not shown: $out"

# Without --console the simulator reads nothing from the script's input.
export RUN_TEST_WANT=0.0
run "$work/typed"
[ "$status" -eq 0 ] || fail "plain run: ended with $status: $err"
[[ "$out" != *"ok angle"* ]] || fail "plain run: the input reached the simulator: $out"

# The bench: the unit, its controller and meter named; the console reaches the bench.
printf 'controller leak 0.5\n' >"$work/typed-bench"
export RUN_TEST_WANT=0.0
run "$work/typed-bench" --bench --console
[ "$status" -eq 0 ] || fail "--bench: ended with $status: $err"
grep -q "Pointer pos: 0.0 " "$work/seen" 2>/dev/null || fail "--bench: the unit did not answer: $(cat "$work/seen" 2>/dev/null)"
[[ "$out" == *"Simulated unit on /dev/"*"Simulated pressure controller on /dev/"*", current meter on /dev/"* ]] ||
  fail "--bench: the unit and its instruments are not named: $out"
[[ "$out" == *"ok controller leak 0.5000 bar/s"* ]] || fail "--bench --console: the bench's reply is not shown: $out"
[[ "$out" != *"ready"* ]] || fail "--bench --console: the bench's start lines are echoed: $out"

if [ "$failures" -eq 0 ]; then
  echo "run.sh: usage, refusals, --sim, --bench and --console as documented"
  exit 0
fi
echo "$failures failure(s)" >&2
exit 1
