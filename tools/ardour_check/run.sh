#!/bin/sh
# Checks the VST3 bundle in Ardour 7.3 (Debian's "ardour" package), headless: for a mono track, a mono track with
# strict I/O and a stereo track it builds a session with ardour7-lua (dummy backend, a recorded take, the plug-in
# inserted and saved), replaces the take's samples with one plucked-string signal, exports the session from its
# saved state with ardour7-export (a second process, so the plug-in is restored) and prints the peak and RMS of the
# export. With --trace it also prints, for the mono track's export, the VST3 calls Ardour makes (gdb).
# Nothing here is part of the build or of CI. Ardour's plug-in cache and scan log go to a temporary folder, so the
# user's own Ardour settings are left alone.
# Usage: tools/ardour_check/run.sh [--trace] [BUNDLE]   (BUNDLE: build/release/.../VST3/Mirelune.vst3 by default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
trace=0
if [ "${1:-}" = "--trace" ]; then trace=1; shift; fi
bundle=$(cd "${1:-$here/../../build/release/product/Mirelune_artefacts/Release/VST3/Mirelune.vst3}" && pwd)
command -v ardour7-lua >/dev/null || { echo "needs Ardour 7 (apt-get install ardour)" >&2; exit 2; }

work=$(mktemp -d /tmp/ardour_check.XXXXXX)
mkdir -p "$work/vst3" "$work/config" "$work/cache"
ln -s "$bundle" "$work/vst3/Mirelune.vst3"
export VST3_PATH="$work/vst3" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
# The headless tools read Ardour's plug-in cache only; its scanner writes the bundle's entry.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$work/vst3/Mirelune.vst3"
# JUCE opens a display: each tool gets a virtual one of its own.
display() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

for track in "mono 1 0" "monostrict 1 1" "stereo 2 0"; do
    set -- $track
    SESS_DIR="$work/$1" SESS_NAME=$1 TRACK_INPUTS=$2 STRICT_IO=$3 display ardour7-lua "$here/session.lua" \
        >"$work/$1.create.log" 2>&1 || { cat "$work/$1.create.log" >&2; exit 1; }
    grep "^$1:" "$work/$1.create.log"
    /usr/bin/python3 "$here/takes.py" pluck "$work/$1/interchange/$1/audiofiles/"*.wav >/dev/null
    display ardour7-export -b float -o "$work/$1.wav" "$work/$1" "$1" >"$work/$1.export.log" 2>&1
    /usr/bin/python3 "$here/takes.py" stats "$work/$1.wav"
    /usr/bin/python3 "$here/takes.py" compare "$(ls "$work/$1/interchange/$1/audiofiles/"*.wav | head -1)" "$work/$1.wav"
done

if [ $trace = 1 ]; then
    echo "VST3 calls of the mono track's export:"
    LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        ARDOUR_DLL_PATH=/usr/lib/ardour7 display gdb -batch -x "$here/vst3_calls.py" \
        --args /usr/lib/ardour7/utils/ardour7-export -b float -o "$work/trace.wav" "$work/mono" mono 2>&1 |
        grep -E "^(activateBus|setBusArrangements|setActive|setupProcessing|process) |^    -> "
fi
echo "sessions and exports: $work"
