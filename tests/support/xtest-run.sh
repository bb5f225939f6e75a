#!/usr/bin/env bash
# Runs one test program on a private X display (Xvfb) with a window manager (openbox), then stops both.
# Usage: xtest-run.sh <program> [arguments...]. Listing the tests needs no display.
set -u

for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/hall-xtest.XXXXXX")
xvfb_pid=""
wm_pid=""
watch_pid=""

stop_all() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP

fail() { echo "xtest-run: $*" >&2; exit 1; }
# The server and the window manager come up in well under a second on an idle machine; a loaded one
# may take many times that, and one that does not come up at all ends on its own.
start_limit=240

# -displayfd lets the server pick a free display number, so parallel tests never race for one. The
# waits below block on a pipe rather than poll: on a loaded machine the processes a poll starts cost
# more than the server itself. A pipe whose writers are all gone ends the wait at once.
# -r: no key repeat. A loaded machine can hold back a typed key's release past the repeat delay,
# and the server would then type the key twice ("playerr2").
mkfifo "$work/display" "$work/wm" || fail "cannot make the pipes in $work"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -r 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t "$start_limit" display <"$work/display"
case "$display" in
  [0-9]*) ;;
  *) kill -0 "$xvfb_pid" 2>/dev/null && fail "Xvfb gave no display within $start_limit s"
     fail "Xvfb did not start: $(cat "$work/xvfb.log")" ;;
esac
export DISPLAY=":$display"

# If this script is killed outright, the watcher stops the server and the window manager. tail checks
# on the script every second without starting a process for each look.
( tail --pid=$$ -f /dev/null; kill "$xvfb_pid" 2>/dev/null ) </dev/null >/dev/null 2>&1 &
watch_pid=$!

# openbox runs its start-up command once it manages the screen; it holds the pipe open itself, so
# the wait also ends if it dies first.
openbox --sm-disable --startup "sh -c 'echo up >\"$work/wm\"'" 4>"$work/wm" </dev/null >"$work/openbox.log" 2>&1 &
wm_pid=$!
read -r -t "$start_limit" _ <"$work/wm"
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"
  [ "$SECONDS" -lt "$start_limit" ] || fail "openbox did not come up within $start_limit s"
  sleep 0.05
done

export QT_QPA_PLATFORM=xcb
# The display has no session bus: without an address, each Qt program on it forks to run
# dbus-launch, and under AddressSanitizer that child can hang before its exec (SessionBus.h).
export DBUS_SESSION_BUS_ADDRESS=disabled:
"$@"
exit $?
