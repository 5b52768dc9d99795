#!/usr/bin/env bash
# Installs the dependencies, builds the Release deliverables, installs the finished models' resource archives for
# this user and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_JUCE=ON -DVANTOR_SANITIZE=
ninja -C build/release -j"$(nproc)" MireluneStandalone MireluneVST3 vantor_resource_archives

# The finished models are offered only when their resource archives lie in the product's Resources folder.
if [ -n "${MIRELUNE_HOME:-}" ]; then
    data_home="$MIRELUNE_HOME/.local/share"
elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data_home="$XDG_DATA_HOME"
else
    data_home="$HOME/.local/share"
fi
resources="$data_home/Orvane/Mirelune/Oskevar/Resources"
mkdir -p "$resources"
cp -u build/release/Resources/*.rsc "$resources/"
echo "Model archives:     $resources"

program=build/release/product/Mirelune_artefacts/Release/Standalone/Mirelune
echo "Standalone program: $program"
echo "VST3 plug-in:       build/release/product/Mirelune_artefacts/Release/VST3/Mirelune.vst3"
if [ "${CI:-}" = "true" ]; then
    exit 0
fi
exec "$program" "$@"
