#!/usr/bin/env bash
# The start centre and the reference start centre under one Xvfb, rounds
# interleaved, warm profiles. Prints one "name SECONDS" line a round:
#   hub-start      start to the "window id" line (after the first frame)
#   hub-shot       "--screenshot" of the plain scene at 1440 × 900, scale 2
#   office-start   soffice --norestore to its start centre window mapped
#   hub-frames-500 / hub-frames-10000  frames of an untouched window
#   hub-settled    start to the first frame whose line says no worker is busy
#   write-settled  the word processor (WRITER) to its first frame shown
#   office-writer  soffice --writer to its writer window mapped
# OFFICE names the program folder of a windowed office to run in place of
# the installed soffice (with the "gen" window plug-in).
#   start_reference.sh PROGRAM FONTS ROUNDS [WRITER [OFFICE]]
set -u
program=$1 fonts=$2 rounds=${3:-5} writer=${4:-} office_dir=${5:-}
soffice=soffice
if [ -n "$office_dir" ]; then
  soffice=$office_dir/soffice
  export SAL_USE_VCLPLUGIN=gen
fi
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r number <&3
export DISPLAY=:$number HOME=$work XDG_RUNTIME_DIR=$work/runtime QUOBRIX_PROFILE=$work/profile \
  QUOBRIX_FONTS_DIR=$fonts TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_UPDATE_NO_AUTO=
now() { date +%s.%N; }
# office_round LABEL TITLE [ARGS]: soffice to a window of that title mapped.
office_round() {
  local label=$1 title=$2 t0 t1 pid
  shift 2
  t0=$(now)
  "$soffice" --norestore -env:UserInstallation=file://"$work"/lo "$@" >/dev/null 2>&1 &
  pid=$!
  timeout 90 xdotool search --sync --onlyvisible --name "$title" >/dev/null 2>&1 || { kill $pid; return 1; }
  t1=$(now)
  pkill -P $pid 2>/dev/null; kill $pid 2>/dev/null; wait $pid 2>/dev/null
  # soffice.bin lingers a moment after its launcher: wait until no window shows.
  for _ in $(seq 200); do xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || break; sleep 0.05; done
  echo "$label $(echo "$t1 - $t0" | bc -l)"
}
# settled ACCEPT REJECT PROGRAM...: seconds from the start to the first line
# of the program's frame log that matches ACCEPT and not REJECT.
settled() {
  local accept=$1 reject=$2 t0 line
  shift 2
  t0=$(now)
  coproc run { exec "$@" --frame-log 2>/dev/null; }
  while read -r line <&"${run[0]}"; do
    if [[ $line =~ $accept && ! $line =~ $reject ]]; then
      echo "$(echo "$(now) - $t0" | bc -l)"
      break
    fi
  done
  kill "$run_PID" 2>/dev/null
  wait "$run_PID" 2>/dev/null
}
settled_round() {
  echo "hub-settled $(settled '^frame [0-9]+:' ' busy' "$program")"
  [ -z "$writer" ] || echo "write-settled $(settled '^frame [0-9]+:' ' busy' "$writer")"
  [ -z "$writer" ] || [ -z "$office" ] || office_round office-writer "Writer" --writer || true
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
office_round office-start "LibreOffice" >/dev/null || office=
[ -z "$writer" ] || [ -z "$office" ] || office_round office-writer "Writer" --writer >/dev/null || true
for _ in $(seq "$rounds"); do
  hub_round
  [ -z "$office" ] || office_round office-start "LibreOffice"
  settled_round
done
for ms in 500 10000; do
  line=$("$program" --quit-after $ms --dump-frame "$work/f.png" | tail -1)
  echo "hub-frames-$ms $(echo "$line" | sed -n 's/.*frames \([0-9]*\)).*/\1/p')"
done
