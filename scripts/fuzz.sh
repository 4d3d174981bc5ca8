#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $QUORVEL_FUZZ_BUILD_DIR) and runs each for the given
# number of seconds (default 60), starting from its seed corpus in fuzz/corpus/<name>/. Names after the seconds
# pick targets (for example `scripts/fuzz.sh 600 property_list`). One input may run for $QUORVEL_FUZZ_INPUT_SECONDS
# (default 1): every reader runs on files other programs wrote, often on the main thread, so an input that takes longer
# is a hang and fails the run like a crash. Inputs that crash or hang land in build-fuzz/artifacts/<name>/; the corpus
# grown by a run stays in build-fuzz/corpus/<name>/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
input_seconds="${QUORVEL_FUZZ_INPUT_SECONDS:-1}"
shift || true

bash "$root/scripts/install-deps.sh"
# Only the fuzz targets need clang, so the ordinary install leaves it out.
if ! command -v clang++ >/dev/null; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_FUZZ=ON \
    >/dev/null
cmake --build "$build" --target quorvel_fuzzers --parallel 4

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for folder in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$folder")")
    done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    # Inputs may grow as long as the longest seed (at least libFuzzer's usual 4096 bytes), so that a seed
    # built to reach a limit, such as a property list nested deeper than any reader allows, is taken whole.
    longest="$(find "$root/fuzz/corpus/$name" -type f -printf '%s\n' | sort -n | tail -n 1)"
    max_len=$(( ${longest:-0} > 4096 ? ${longest:-0} : 4096 ))
    echo "== fuzz-$name for $seconds s (inputs up to $max_len bytes)"
    if ! "$build/bin/fuzz-$name" -max_total_time="$seconds" -timeout="$input_seconds" -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$name"; then
        echo "fuzz-$name found an input that fails or runs longer than $input_seconds s in $artifacts" >&2
        failed=1
    fi
done
exit $failed
