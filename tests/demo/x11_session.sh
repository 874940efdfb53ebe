#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, bare or under a window manager, so that no
# other test shares that display (or its window manager).
#
# usage: x11_session.sh <none|openbox> <command> [arguments...]
# The command sees DISPLAY, and UT_WINDOW_MANAGER (1 when one was started, else 0); SDL_VIDEODRIVER
# is unset, so that windows open on that display. Ends with the command's exit code.
set -uo pipefail

manager=$1
shift
for tool in Xvfb ${manager#none}; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/setup installs it)"; exit 1; }
done

# Xvfb picks a free display and writes its number once it takes connections.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null; }
xvfb_pid=$XVFB_PID
if ! read -r -t 30 number <&"${XVFB[0]}"; then
  echo "FAIL: Xvfb did not start"
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi
export DISPLAY=:$number
unset SDL_VIDEODRIVER

manager_pid=
export UT_WINDOW_MANAGER=0
if [ "$manager" = openbox ]; then
  # Openbox runs its start-up command once it manages the display: only then may windows come,
  # or it would adopt them without giving them the focus.
  ready=$(mktemp -u)
  mkfifo "$ready"
  exec {ready_fd}<>"$ready"  # opened both ways: the open doesn't wait for the writer
  rm -f "$ready"
  openbox --sm-disable --startup "sh -c 'echo ready > /proc/$$/fd/$ready_fd'" >/dev/null 2>&1 &
  manager_pid=$!
  if ! read -r -t 30 -u "$ready_fd" _; then
    echo "FAIL: openbox did not start"
    kill "$manager_pid" "$xvfb_pid" 2>/dev/null
    exit 1
  fi
  exec {ready_fd}<&-
  UT_WINDOW_MANAGER=1
fi

"$@"
code=$?

[ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait
exit $code
