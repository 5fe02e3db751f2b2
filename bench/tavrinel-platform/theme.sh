#!/usr/bin/env bash
# The start-up read of theme and motion: with the stand-in portal on a bus
# of its own, then with no bus at all.
# Run as: bash bench/tavrinel-platform/theme.sh build/release/bench/tavrinel-platform/bench-platform
set -uo pipefail
bench=$1
data=$(cd "$(dirname "$0")/../../ui/tavrinel-platform/tests/data" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dbus-run-session -- bash -c "
  /usr/bin/python3 '$data/fake_portal.py' '$work/ready' 1 false & portal=\$!
  for _ in \$(seq 600); do [ -e '$work/ready' ] && break; sleep 0.1; done
  '$bench' --benchmark_filter=PortalOpen --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
  kill \$portal" 2>/dev/null | grep -E 'median'
env -u DBUS_SESSION_BUS_ADDRESS "$bench" --benchmark_filter=PortalOpen --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median'
