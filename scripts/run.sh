#!/usr/bin/env bash
# Installs the dependencies, builds the Release deliverables (each carries the finished models' resource archives
# and the built-in cabinets) and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_JUCE=ON -DVANTOR_SANITIZE=
ninja -C build/release -j"$(nproc)" MireluneStandalone MireluneVST3

# The program finds its archives and cabinets in "Resources" beside itself; copies in the user's Resources folder
# would shadow them, so none are made here.
program=build/release/product/Mirelune_artefacts/Release/Standalone/Mirelune
echo "Standalone program: $program"
echo "VST3 plug-in:       build/release/product/Mirelune_artefacts/Release/VST3/Mirelune.vst3"
if [ "${CI:-}" = "true" ]; then
    exit 0
fi
exec "$program" "$@"
