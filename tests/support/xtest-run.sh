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

# -displayfd lets the server pick a free display number, so parallel tests never race for one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
until grep -q '^[0-9]' "$work/display" 2>/dev/null; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  [ "$SECONDS" -lt "$start_limit" ] || fail "Xvfb gave no display within $start_limit s"
  sleep 0.05
done
display=$(head -n1 "$work/display")
[ -n "$display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$display"

# If this script is killed outright, the watcher stops the server and the window manager.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$xvfb_pid" 2>/dev/null ) </dev/null >/dev/null 2>&1 &
watch_pid=$!

openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
wm_pid=$!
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
