# Sourced by every window test's script, inside its own virtual server.
# PROBE is the probe program, PEER the other client; the probe's lines go to
# $work/out.txt.
work=$(mktemp -d)
# The probe holds still on F9 until this file exists.
export TAVRINEL_PROBE_HOLD="$work/go"
trap 'rm -rf "$work"' EXIT

start_probe() {
  "$PROBE" --probe-window "$@" >"$work/out.txt" 2>"$work/err.txt" &
  probe_pid=$!
  # Up to a minute each, as the waits below: a loaded machine can hold a
  # sanitized start, or the server's answer naming its window, that long.
  for _ in $(seq 1200); do grep -q '^presented\|^size' "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
  win=
  for _ in $(seq 600); do
    win=$(xdotool search --class TavrinelWindow | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  # Without a window manager the keyboard follows the pointer.
  [ -n "${KEEP_POINTER:-}" ] || xdotool mousemove --window "$win" 100 100
}

# Waits until the probe has printed nothing new for two seconds: on a loaded
# machine the server and the probe can each lose the processor for a good
# part of a second, and a shorter wait then reads before the events arrive.
settle() {
  local before=-1 now quiet=0
  for _ in $(seq 300); do
    now=$(wc -l <"$work/out.txt")
    if [ "$now" = "$before" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 10 ] && return
    else
      quiet=0
    fi
    before=$now
    sleep 0.2
  done
}

# Prints the probe's lines after a mark: mark; actions; settle; since_mark.
mark() { settle; mark_at=$(wc -l <"$work/out.txt"); }
since_mark() { tail -n +$((mark_at + 1)) "$work/out.txt"; }

# Waits until COUNT event lines have come since the mark, counted as the
# tests count them (no frames, moves or focus), up to a minute: a loaded
# server can hold a release back past any quiet a settle waits for.
await_events() {
  for _ in $(seq 600); do
    [ "$(since_mark | grep -cvE '^(Paint$|presented|size |theme |MouseMove|MouseLeave|Activate)')" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "timeout waiting for $1 events"
  return 1
}

stop_probe() {
  kill "$probe_pid" 2>/dev/null
  wait "$probe_pid" 2>/dev/null
}

# Waits until the probe has printed COUNT lines matching PATTERN (grep -E),
# up to TENTHS tenths of a second (a minute by default): a line the probe
# prints, never a guessed sleep.
await() {
  for _ in $(seq "${3:-600}"); do
    [ "$(grep -cE "$1" "$work/out.txt" 2>/dev/null)" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "timeout waiting for $2 × $1"
  return 1
}

# Waits for a line matching PATTERN in FILE (another program's output).
await_file() {
  for _ in $(seq 600); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timeout waiting for $2 in $1"
  return 1
}

PORTAL="$(dirname "$PEER")/fake_portal.py"
# Starts the stand-in portal on the current session bus and waits for it.
start_portal() {
  rm -f "$work/portal.ready"
  /usr/bin/python3 "$PORTAL" "$work/portal.ready" "$@" & portal_pid=$!
  for _ in $(seq 600); do [ -e "$work/portal.ready" ] && return 0; sleep 0.1; done
  echo "timeout waiting for the portal"
}

# A session bus of the script's own.
start_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  bus_pid=$(echo "$out" | sed -n 2p)
  trap 'kill "$bus_pid" 2>/dev/null; rm -rf "$work"' EXIT
}

# ibus with its XIM front end and the m17n engine ENGINE, on a bus of the
# script's own; a probe started after this, or running with XMODIFIERS
# set, uses it.
start_ibus() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || start_bus
  export HOME="$work/home" XMODIFIERS=@im=ibus
  mkdir -p "$HOME"
  ibus-daemon --xim --replace --panel=disable --emoji-extension=disable >"$work/ibus.txt" 2>&1 &
  ibus_pid=$!
  trap 'kill "$ibus_pid" "${bus_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 600); do xprop -root XIM_SERVERS 2>/dev/null | grep -q ibus && break; sleep 0.1; done
  # Setting the engine exits 1 even when it took: ask which one runs.
  for _ in $(seq 600); do
    ibus engine "$1" >/dev/null 2>&1
    [ "$(ibus engine 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "timeout waiting for ibus"
}

# Cuts the XIM front end's connection: to the window, the method died.
kill_xim() {
  xkill -id "$(/usr/bin/python3 "$PEER" selection-owner @server=ibus)" >/dev/null
}

# openbox as the window manager, started before the probe; returns once it
# has taken the screen.
start_openbox() {
  export HOME="$work/home"
  mkdir -p "$HOME"
  openbox --sm-disable >"$work/openbox.txt" 2>&1 &
  openbox_pid=$!
  trap 'kill "$openbox_pid" "${ibus_pid:-}" "${bus_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0; sleep 0.1; done
  echo "timeout waiting for openbox"
}

# The window's state and size as the window manager left them.
wm_state() {
  local state
  state=$(xprop -id "$win" WM_STATE 2>/dev/null | awk '/window state:/{print $3}')
  echo "state ${state:-none} $(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //')"
  xwininfo -id "$win" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print "geometry " w "x" h "+" x "+" y}'
}

# Waits until wm_state prints a line matching PATTERN (grep -E), and prints it.
# A minute by the clock: under load each look costs three programs' start.
await_state() {
  local now end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    now=$(wm_state)
    echo "$now" | grep -E "$1" && return 0
    sleep 0.1
  done
  echo "timeout waiting for state $1: $now"
  return 1
}

# Types a composition until the probe shows the method committing it: the
# first keys can reach the window before the engine has taken its context.
engage_ime() {
  for _ in $(seq 10); do
    xdotool key a apostrophe space
    settle
    grep -q '^Key Other "á' "$work/out.txt" && return 0
  done
  echo "timeout waiting for the method to compose"
}

# Starts a composition of "a": ibus drops a key whose engine call times out
# on a loaded machine, so the key is typed again until the method shows it.
compose_a() {
  local n
  n=$(grep -cE 'ImePreedit "a+"' "$work/out.txt")
  for _ in $(seq 6); do
    xdotool key a
    await 'ImePreedit "a+"' $((n + 1)) 100 >/dev/null && return 0
  done
  echo "timeout waiting for the method to compose a"
  return 1
}
