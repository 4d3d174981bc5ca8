#!/usr/bin/env bash
# Starts the built Quorvel.app with the given arguments. On a machine without a display it first starts a virtual X
# server (Xvfb) with a session bus and a tray host (trayer) for the app's menu-bar item, says so, and ends them all
# when the app ends. SIGTERM and SIGINT are passed on to the app, which quits the way its own Quit does.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"
app="$build/Quorvel.app/Contents/MacOS/quorvel"

if [[ ! -x "$app" ]]; then
    echo "Quorvel is not built yet: bash scripts/build.sh" >&2
    exit 1
fi
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$app" "$@"
fi
for tool in Xvfb dbus-daemon trayer xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "There is no display and $tool is missing: bash scripts/install-deps.sh installs it." >&2
        exit 1
    fi
done

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
# Without a handler a signal ends the shell without the EXIT trap, and the servers started so far would stay.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# With -displayfd the server takes a free display number and writes it once it accepts connections. Without
# -noreset it would start over whenever its last client leaves, as the look for the tray host's window below does
# while the host is still connecting, whose connection would then be dropped.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
number=""
read -r number <"$scratch/display" || true
if [[ -z "$number" ]]; then
    echo "The virtual X server did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
echo "No display: Quorvel runs on the virtual X server $DISPLAY (Xvfb), with trayer as its tray." >&2

# A display without a session bus makes libdbus start one through dbus-launch as soon as a program on it asks for
# the bus, and that bus outlives the app; the virtual display gets a bus of its own, as a desktop session has.
mkfifo "$scratch/bus"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$scratch/bus" 2>"$scratch/bus.log" &
pids+=($!)
address=""
read -r address <"$scratch/bus" || true
if [[ -z "$address" ]]; then
    echo "The session bus did not start:" >&2
    cat "$scratch/bus.log" >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
    2>"$scratch/trayer.log" &
pids+=($!)
trayer_pid=$!
# The tray exists once the host's window does. A host that ended will not make it; on a busy machine one that runs
# may take long, and the app docks in a tray that comes late all the same.
for _ in $(seq 600); do
    if [[ -n "$(xdotool search --classname trayer 2>/dev/null)" ]] || ! kill -0 "$trayer_pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if ! kill -0 "$trayer_pid" 2>/dev/null; then
    echo "The tray host (trayer) ended; the app starts without a tray:" >&2
    cat "$scratch/trayer.log" >&2
fi

"$app" "$@" &
app_pid=$!
trap 'kill -TERM "$app_pid" 2>/dev/null || true' TERM INT HUP
status=0
wait "$app_pid" || status=$?
# A passed-on signal ends the wait early; the app's own end is what counts.
while kill -0 "$app_pid" 2>/dev/null; do
    status=0
    wait "$app_pid" || status=$?
done
exit "$status"
