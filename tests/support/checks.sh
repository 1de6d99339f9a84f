# Sourced by the shell tests: `fail` notes a failed check and lets the test go
# on, so one run reports every failure; `failures` counts them for the test's end.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
