#!/usr/bin/env bash
# Runs a test program the way a user's desktop runs the program: on a virtual
# display of its own (Xvfb, on the first free display) under a real window
# manager (openbox), with Qt's X11 platform. The test reads the window
# manager's view of the windows with xprop and clicks with xdotool.
# Usage: under_window_manager.sh <test program> [its arguments]
# Without the tools it skips (exit 77), but in CI, where the install step
# (scripts/install-deps.sh) provides them and their absence is a failure.
set -euo pipefail

missing=()
for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${CI:-}" = "true" ]; then
    echo "Not installed: ${missing[*]} (scripts/install-deps.sh installs them)." >&2
    exit 1
  fi
  echo "Skipped: ${missing[*]} not installed." >&2
  exit 77
fi

work="$(mktemp -d)"
xvfb="" wm=""
cleanup() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb names the display it took once it listens; the window manager is up
# once it has named its check window on the root. On a loaded machine the
# first display taken may still refuse the window manager: the pair is
# started again, a few times, before the run fails.
start_desktop() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$work/openbox.log" "$work/xvfb.log" >&2
  return 1
}
for attempt in 1 2 3; do
  start_desktop && break
  if [ "$attempt" -eq 3 ]; then exit 1; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  wm="" xvfb=""
  sleep 1
done

export QT_QPA_PLATFORM=xcb
export LM_TEST_WINDOW_MANAGER=openbox
set +e
"$@"
status=$?
set -e
exit "$status"
