#!/usr/bin/env bash
# cmake/wine-run.sh, the runner of the Windows tests, with stand-ins for wine
# and wineserver: a program that never started (a failure with no output) or
# whose server was lost is run once more and noted; a failure the program
# reported, or a second failure, stands with its status; what the program
# printed reaches its streams unchanged.
#
#   wine_run_test.sh SOURCE_DIR
set -uo pipefail
runner="$1/cmake/wine-run.sh"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# wine plays the script named by WINE_PLAN, one line per start:
#   "silent N"  prints nothing, ends with N
#   "lost"      says its server was lost, ends with 1
#   "says N"    prints to both streams, ends with N
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
[ "$1" = cmd ] && exit 0
n=$(( $(cat "$WINE_PLAN.n" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$WINE_PLAN.n"
read -r what code < <(sed -n "${n}p" "$WINE_PLAN")
case "$what" in
  silent) exit "$code" ;;
  lost) echo "wine client error:0: read: Connection reset by peer" >&2; exit 1 ;;
  says) echo "out $*"; echo "err $*" >&2; exit "$code" ;;
esac
STANDIN
# The server always runs already (status 2), as in the Windows test run.
printf '#!/bin/sh\nexit 2\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"

# plan, expected status, expected starts, expected retry notes
check() {
  local name="$1" plan="$2" want_status="$3" want_starts="$4" want_notes="$5"
  local dir="$work/$name"
  mkdir -p "$dir/prefix/dosdevices"
  printf '%b' "$plan" >"$dir/plan"
  PATH="$work/bin:$PATH" WINE_PLAN="$dir/plan" WINEPREFIX="$dir/prefix" VORNEL_WINE_RETRY_LOG="$dir/retries" \
    "$runner" prog.exe --gtest_filter=A.B >"$dir/stdout" 2>"$dir/stderr"
  local status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status, expected $want_status"
  local starts
  starts=$(cat "$dir/plan.n")
  [ "$starts" = "$want_starts" ] || fail "$name: $starts starts, expected $want_starts"
  local notes=0
  [ -f "$dir/retries" ] && notes=$(wc -l <"$dir/retries")
  [ "$notes" = "$want_notes" ] || fail "$name: $notes retry notes, expected $want_notes"
  if [ "$want_notes" != 0 ] && ! grep -q "prog.exe --gtest_filter=A.B" "$dir/retries"; then
    fail "$name: the note does not name the program: $(cat "$dir/retries")"
  fi
}

check passes 'says 0\n' 0 1 0
check program_failure 'says 1\n' 1 1 0
check never_started_then_passes 'silent 5\nsays 0\n' 0 2 1
check never_started_twice 'silent 5\nsilent 5\n' 5 2 1
check never_started_then_fails 'silent 3\nsays 1\n' 1 2 1
check server_lost_then_passes 'lost\nsays 0\n' 0 2 1
check silent_success 'silent 0\n' 0 1 0

# The program's own streams come through as it wrote them.
grep -qx "out prog.exe --gtest_filter=A.B" "$work/passes/stdout" || fail "stdout not passed on: $(cat "$work/passes/stdout")"
grep -qx "err prog.exe --gtest_filter=A.B" "$work/passes/stderr" || fail "stderr not passed on: $(cat "$work/passes/stderr")"
grep -q "out" "$work/passes/stderr" && fail "stdout reached stderr"
grep -q "never started" "$work/never_started_twice/stderr" || fail "a retry is not said on stderr"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "wine-run: all cases as expected"
