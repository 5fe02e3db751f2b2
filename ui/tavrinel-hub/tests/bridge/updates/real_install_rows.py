#!/usr/bin/python3
"""The real installation's rows: one case of the test program's RealInstall
tests, over the Release program folder named by TAVRINEL_RELEASE_BIN (the
suite is installed from its build with cmake --install).

usage: real_install_rows.py TESTS CASE

TESTS is the sanitized test program (its engine alone trusts the test key);
a case that skips for what it lacks ends with 77."""
import os
import subprocess
import sys

tests, case = sys.argv[1], sys.argv[2]
# The test program is a sanitized build: its options are the suite's own.
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
           UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
run = subprocess.run([tests, "--gtest_filter=" + case], env=env, capture_output=True, text=True)
sys.stdout.write(run.stdout)
sys.stderr.write(run.stderr)
if run.returncode == 0 and "[  SKIPPED ]" in run.stdout:
    sys.exit(77)
sys.exit(run.returncode)
