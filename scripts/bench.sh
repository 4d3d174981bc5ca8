#!/usr/bin/env bash
# Builds the benchmarks and runs them all, or only those named (with or without the "bench-" prefix):
#   bash scripts/bench.sh [name ...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

if [ ! -f "$build/build.ninja" ]; then
    bash "$root/scripts/install-deps.sh"
fi
# The benchmarks time optimised code: a build folder configured otherwise is switched over.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null

names=()
for name in "$@"; do
    names+=("bench-${name#bench-}")
done
if [ ${#names[@]} -eq 0 ]; then
    cmake --build "$build" --parallel 4 --target benchmarks
    for program in "$build"/bin/bench-*; do
        [ -x "$program" ] && names+=("$(basename "$program")")
    done
else
    cmake --build "$build" --parallel 4 --target "${names[@]}"
fi

for name in "${names[@]}"; do
    echo "== $name"
    "$build/bin/$name"
done
