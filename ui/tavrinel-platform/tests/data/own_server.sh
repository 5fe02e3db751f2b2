#!/bin/bash
# Runs a command inside a virtual X server of its own:
#   own_server.sh "XVFB OPTIONS" COMMAND [ARGS...]
# The server takes a free display itself and names it (-displayfd), so runs
# started at once never reach for the same number, as picking one by its
# lock file can.
set -u
options=$1
shift
dir=$(mktemp -d /tmp/tavrinel-xserver-XXXXXX) || exit 1
# shellcheck disable=SC2086
Xvfb -displayfd 3 $options 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
for _ in $(seq 600); do
  [[ -s $dir/display && $(wc -l <"$dir/display") -ge 1 ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$dir/display")
if [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=:$number "$@"
