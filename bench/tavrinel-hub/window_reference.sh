#!/usr/bin/env bash
# The reference start centre under one Xvfb: from a key to the dialog it
# maps, each round timed; prints "LABEL SECONDS" per round. By default Ctrl+O
# and its open dialog.
#   window_reference.sh ROUNDS [KEY TITLE LABEL]
set -u
rounds=${1:-5}
key=${2:-ctrl+o}
title=${3:-Open}
label=${4:-open-dialog}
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
  xdotool key --window "$start" "$key"
  dialog=$(timeout 20 xdotool search --sync --name "^$title\$" 2>/dev/null | head -1)
  t1=$(date +%s.%N)
  [ -n "$dialog" ] || exit 1
  echo "$label $(echo "$t1 - $t0" | bc -l)"
  xdotool key --window "$dialog" Escape
  for _ in $(seq 100); do xdotool search --name "^$title\$" >/dev/null 2>&1 || break; sleep 0.05; done
done
