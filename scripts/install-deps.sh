#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent and non-interactive.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source
    libasound2-dev libjack-jackd2-dev jackd2
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev libgtk-3-dev libwebkit2gtk-4.0-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    nlohmann-json3-dev libconcurrentqueue-dev libsqlcipher-dev libsoxr-dev libfftw3-dev libzip-dev
    # Reference convolver of bench/ConvolutionBench.cpp only; no deliverable links it.
    libzita-convolver-dev
    libcpp-httplib-dev libssl-dev
    # The embedded typefaces (ui/style): Inter and the seven-segment DSEG, both under the SIL Open Font License 1.1.
    fonts-inter fonts-dseg
    xvfb xauth
    # A window manager for the tests that check the standalone's drawing under one, and the X test extension's
    # library through which those tests click and type.
    openbox libxtst6
    # Peers of the side-by-side benchmarks (bench/): Guitarix's LV2 plug-ins, loaded through lilv.
    guitarix-lv2 liblilv-dev lv2-dev
    # xwininfo: the standalone program's process tests wait for its window with it.
    x11-utils
    python3-numpy python3-scipy python3-sympy
    unicode-data openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
