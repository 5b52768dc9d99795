#!/usr/bin/env bash
# Installs the dependencies, builds everything in Release and runs every test; then runs the JUCE-free libraries'
# tests again under AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# CI (.ci/run) turns warnings in the project's own code into errors in the Release build. The sanitizer builds keep
# them as warnings: GCC's instrumented builds report false out-of-bounds and overflow warnings (in AudioFileTest, say).
werror="${VANTOR_WERROR:-OFF}"
juce_free_labels='^(core|dsp|app_framework|models|cabinet|product|services)$'
# CI (.ci/run) asks for line tables only and removes each build tree once its tests have passed, so that the three
# trees never share the disk at once.
debug_info="${VANTOR_DEBUG_INFO:-full}"
prune="${VANTOR_PRUNE_BUILDS:-OFF}"
prune_tree() {
    if [ "$prune" = ON ]; then
        rm -rf "$1"
    fi
}
echo "disk before the builds: $(df -h --output=avail . | tail -1) free"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_JUCE=ON -DVANTOR_BENCH=ON -DVANTOR_SANITIZE= \
    -DVANTOR_WERROR="$werror" -DVANTOR_DEBUG_INFO="$debug_info"
ninja -C build/release -j"$jobs"
# One virtual display serves every test that opens a window.
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 900 --no-tests=error
prune_tree build/release

for sanitizer in asan tsan; do
    cmake -S . -B "build/$sanitizer" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_JUCE=OFF -DVANTOR_BENCH=OFF \
        -DVANTOR_SANITIZE="$sanitizer" -DVANTOR_WERROR=OFF -DVANTOR_DEBUG_INFO=lines
    ninja -C "build/$sanitizer" -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir "build/$sanitizer" -j"$jobs" --output-on-failure --timeout 900 -L "$juce_free_labels" \
        --no-tests=error
    prune_tree "build/$sanitizer"
done

# The fuzz targets, built with clang, each run once over its corpus (seeds and every reproducer found so far) as a
# regression test; no fuzzing happens here.
if command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S tools/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release
    ninja -C build/fuzz -j"$jobs" vantor_fuzz_targets
    # Reproducers too large to keep in the tree are written afresh beside the checked-in corpora.
    rm -rf build/fuzz/generated
    /usr/bin/python3 tools/fuzz/make_service_reproducers.py build/fuzz/generated
    for source in tools/fuzz/*Fuzz.cpp; do
        name=$(basename "$source" .cpp)
        corpus="tools/fuzz/corpus/$name"
        if [ -d "$corpus" ] && [ -n "$(ls -A "$corpus")" ]; then
            generated=()
            if [ -d "build/fuzz/generated/$name" ]; then
                generated=("build/fuzz/generated/$name"/*)
            fi
            echo "fuzz corpus: $name ($(ls -A "$corpus" | wc -l) inputs, ${#generated[@]} generated)"
            "build/fuzz/$name" "$corpus"/* "${generated[@]}" >"build/fuzz/$name.log" 2>&1 ||
                { cat "build/fuzz/$name.log"; exit 1; }
        else
            echo "fuzz corpus: $name has none; 2000 generated inputs instead"
            scratch=$(mktemp -d)
            "build/fuzz/$name" -runs=2000 -seed=1 "$scratch" >"build/fuzz/$name.log" 2>&1 ||
                { cat "build/fuzz/$name.log"; rm -rf "$scratch"; exit 1; }
            rm -rf "$scratch"
        fi
    done
fi

echo "All tests passed."
