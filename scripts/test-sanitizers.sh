#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $QUORVEL_SANITIZE_BUILD_DIR) and runs the whole test suite there. The first error a sanitizer finds ends that test
# program and fails its test. Leaks are reported except those inside the system libraries named in
# tests/support/lsan.supp.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_SANITIZE_BUILD_DIR:-$root/build-asan}"

bash "$root/scripts/install-deps.sh"
# A Debug build: the assertions are checked here too, which the optimised build of the other commands leaves out.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
