#!/usr/bin/env bash
# Builds Quorvel and starts it; on a machine without a display, under a virtual X server (see scripts/start.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/scripts/build.sh"
exec bash "$root/scripts/start.sh" "$@"
