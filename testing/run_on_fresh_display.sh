#!/bin/sh
# Runs a command on an X display of its own: a new virtual X server with no window manager and no other client, as a
# plug-in validator or a build machine has it. The server picks a free display number itself (-displayfd), so runs
# side by side never share one. The command's exit status is the script's.
#
#   run_on_fresh_display.sh <command> [arguments...]
set -u
if [ "$#" -eq 0 ]; then
    echo "usage: $0 <command> [arguments...]" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fresh-display.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
server=$!
cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

tries=0
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "the virtual X server did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
unset XAUTHORITY
"$@"
