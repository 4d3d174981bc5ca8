#!/usr/bin/env bash
# Builds Quorvel and starts it.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"
exec "$build/bin/quorvel" "$@"
