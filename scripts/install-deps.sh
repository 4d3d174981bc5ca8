#!/usr/bin/env bash
# Installs the Debian packages Quorvel builds, tests and runs with. Does nothing when all are present.
set -euo pipefail

# dbus-x11 is on every desktop: with it, libdbus starts a session bus for a program that finds a display and no bus,
# and the tests make sure that nothing of theirs leaves such a bus behind.
packages=(
    g++ cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-image-formats-plugins libgl-dev libplist-dev libgtest-dev libgmock-dev
    libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev libsimdjson-dev xvfb libsodium-dev libfyaml-dev openssl
    zsh xdg-utils dbus dbus-x11 fonts-material-design-icons-iconfont fonts-dejavu-core
    trayer xdotool python3 python3-yaml desktop-file-utils libglib2.0-bin less
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
