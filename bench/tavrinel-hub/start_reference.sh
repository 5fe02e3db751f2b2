#!/usr/bin/env bash
# The start centre and the reference start centre under one Xvfb, rounds
# interleaved, warm profiles. Prints one "name SECONDS" line a round:
#   hub-start      start to the "window id" line (after the first frame)
#   hub-shot       "--screenshot" of the plain scene at 1440 × 900, scale 2
#   office-start   soffice --norestore to its start centre window mapped
#   hub-frames-500 / hub-frames-10000  frames of an untouched window
#   start_reference.sh PROGRAM FONTS ROUNDS
set -u
program=$1 fonts=$2 rounds=${3:-5}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r number <&3
export DISPLAY=:$number HOME=$work XDG_RUNTIME_DIR=$work/runtime QUOBRIX_PROFILE=$work/profile \
  QUOBRIX_FONTS_DIR=$fonts TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_UPDATE_NO_AUTO=
now() { date +%s.%N; }
office_round() {
  local t0 t1 pid
  t0=$(now)
  soffice --norestore -env:UserInstallation=file://"$work"/lo >/dev/null 2>&1 &
  pid=$!
  timeout 90 xdotool search --sync --onlyvisible --name "LibreOffice" >/dev/null 2>&1 || { kill $pid; return 1; }
  t1=$(now)
  pkill -P $pid 2>/dev/null; kill $pid 2>/dev/null; wait $pid 2>/dev/null
  # soffice.bin lingers a moment after its launcher: wait until no window shows.
  for _ in $(seq 200); do xdotool search --onlyvisible --name "LibreOffice" >/dev/null 2>&1 || break; sleep 0.05; done
  echo "office-start $(echo "$t1 - $t0" | bc -l)"
}
hub_round() {
  local t0 t1
  t0=$(now)
  "$program" --quit-after 0 | head -1 >/dev/null
  t1=$(now)
  echo "hub-start $(echo "$t1 - $t0" | bc -l)"
  t0=$(now)
  "$program" --screenshot "$work/shot.png" >/dev/null
  t1=$(now)
  echo "hub-shot $(echo "$t1 - $t0" | bc -l)"
}
# Warm both profiles once.
"$program" --quit-after 0 >/dev/null 2>&1
"$program" --screenshot "$work/shot.png" >/dev/null 2>&1
# The reference is skipped when its first start shows no window at all.
office=yes
office_round >/dev/null || office=
for _ in $(seq "$rounds"); do
  hub_round
  [ -z "$office" ] || office_round
done
for ms in 500 10000; do
  line=$("$program" --quit-after $ms --dump-frame "$work/f.png" | tail -1)
  echo "hub-frames-$ms $(echo "$line" | sed -n 's/.*frames \([0-9]*\)).*/\1/p')"
done
