#!/usr/bin/env bash
# Clipboard throughput beside xclip 0.13 in one run, medians of five:
#   xclip serving to xclip -o (the reference), ours serving to xclip -o, and
#   ours reading what xclip -i offers.
# Run as: xvfb-run -a bash bench/tavrinel-platform/clipboard.sh build/release/bench/tavrinel-platform/bench-clipboard
set -uo pipefail
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms_of() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000)); }
for mib in 1 64; do
  head -c $((mib * 786432)) /dev/urandom | base64 -w 100 | head -c $((mib * 1048576)) >"$work/text"
  xclip -selection clipboard -i <"$work/text"
  ref=$(for i in 1 2 3 4 5; do ms_of xclip -selection clipboard -o; done | median)
  ours_read=$("$bench" read 5 | awk '{print int($3 * 1000)}' | median)
  "$bench" serve "$work/text" >"$work/ready" &
  for _ in $(seq 600); do grep -q ready "$work/ready" && break; sleep 0.1; done
  ours_serve=$(for i in 1 2 3 4 5; do ms_of xclip -selection clipboard -o; done | median)
  kill %1 2>/dev/null || true; wait 2>/dev/null || true
  rate() { awk -v m=$mib -v us=$1 'BEGIN {printf "%.0f MiB/s (%.1f ms)", m / (us / 1e6), us / 1000}'; }
  echo "$mib MiB: xclip to xclip $(rate $ref); ours to xclip $(rate $ours_serve); ours reading xclip $(rate $ours_read)"
done
