#!/bin/sh
# The constant-time paths must run clean under memcheck, and the table AES
# (which indexes its S-box with secret bytes) must not: that shows the check
# sees what it is meant to see.
check=$1
# Under CI a missing reference fails instead of skipping.
missing=77
[ "${CI:-}" = true ] && missing=1
command -v valgrind >/dev/null 2>&1 || { echo "reference missing: valgrind (tools/setup installs it)"; exit $missing; }
"$check" --probe || { echo "reference missing: valgrind's headers (tools/setup installs valgrind)"; exit $missing; }
run() {
  valgrind --tool=memcheck --error-exitcode=99 --quiet "$check" "$1"
}
run constant-time
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: secret-dependent branch or index in the constant-time paths (exit $status)"
  exit 1
fi
run table-aes-control >/dev/null 2>&1
status=$?
if [ "$status" -ne 99 ]; then
  echo "FAIL: the check did not notice the table AES's secret-indexed lookups (exit $status)"
  exit 1
fi
echo "constant-time paths clean; control flagged as expected"
