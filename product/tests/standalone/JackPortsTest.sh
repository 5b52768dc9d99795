#!/usr/bin/env bash
# Starts a JACK server on the dummy driver and the standalone program under a virtual display, with a scratch home
# whose standalone settings choose the "JACK" device type, and checks that the program registers its ports with the
# server. Every process it starts is stopped again by its process id.
#   JackPortsTest.sh <standalone executable> <application name (names its settings file)>
set -euo pipefail

standalone=$1
application=$2
scratch=$(mktemp -d)
pids=()

stop_all() {
    # In reverse order of starting: the program first, then the server, then the display.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop_all EXIT

# A server of its own name, so that other servers on the machine are neither used nor disturbed.
export JACK_DEFAULT_SERVER="vantor-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
if ! jack_wait -w -t 10 >/dev/null; then
    echo "FAIL: the JACK server did not start"
    cat "$scratch/jackd.log"
    exit 1
fi

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "FAIL: the virtual display did not start"
    exit 1
fi

mkdir -p "$scratch/home/.config/$application"
cat >"$scratch/home/.config/$application/$application.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
SETTINGS

HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" MIRELUNE_HOME="$scratch/home" DISPLAY=":$(cat "$scratch/display")" \
    "$standalone" >"$scratch/standalone.log" 2>&1 &
pids+=($!)

for _ in $(seq 300); do
    # The server's own ports belong to "system"; any other port is the program's.
    if jack_lsp 2>/dev/null | grep -qv "^system:"; then
        echo "The program's ports:"
        jack_lsp 2>/dev/null | grep -v "^system:"
        exit 0
    fi
    if ! kill -0 "${pids[2]}" 2>/dev/null; then
        echo "FAIL: the standalone program ended"
        cat "$scratch/standalone.log"
        exit 1
    fi
    sleep 0.1
done
echo "FAIL: the program registered no port within 30 s; the server has:"
jack_lsp 2>/dev/null || true
cat "$scratch/standalone.log"
exit 1
