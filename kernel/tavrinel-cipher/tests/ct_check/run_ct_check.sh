#!/bin/sh
# The constant-time paths must run clean under memcheck, and the table AES
# (which indexes its S-box with secret bytes) must not: that shows the check
# sees what it is meant to see.
check=$1
command -v valgrind >/dev/null 2>&1 || { echo "valgrind not installed"; exit 77; }
"$check" --probe || { echo "built without valgrind's headers"; exit 77; }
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
