#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $QUORVEL_BUILD_DIR), optimised with debug
# information unless CMAKE_BUILD_TYPE says otherwise: the app the user runs and installs, the tests and the benchmarks
# all come from this one build.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build" --parallel "$(nproc)"
