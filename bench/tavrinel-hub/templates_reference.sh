#!/usr/bin/env bash
# The reference start centre under one Xvfb: from Ctrl+Shift+N to its
# templates dialog mapped, each round timed; prints "templates-dialog
# SECONDS" per round.
#   templates_reference.sh ROUNDS
set -u
rounds=${1:-5}
work=$(mktemp -d)
trap 'kill $office $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1440x900x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
soffice --norestore -env:UserInstallation=file://"$work"/profile >/dev/null 2>&1 &
office=$!
start=$(timeout 60 xdotool search --sync --name "LibreOffice" 2>/dev/null | head -1)
[ -n "$start" ] || exit 1
sleep 3
for _ in $(seq "$rounds"); do
  xdotool windowactivate --sync "$start" 2>/dev/null || xdotool windowfocus --sync "$start"
  t0=$(date +%s.%N)
  xdotool key --window "$start" ctrl+shift+n
  dialog=$(timeout 20 xdotool search --sync --name "^Templates$" 2>/dev/null | head -1)
  t1=$(date +%s.%N)
  [ -n "$dialog" ] || exit 1
  echo "templates-dialog $(echo "$t1 - $t0" | bc -l)"
  xdotool key --window "$dialog" Escape
  for _ in $(seq 100); do xdotool search --name "^Templates$" >/dev/null 2>&1 || break; sleep 0.05; done
done
