#!/usr/bin/env bash
# Installs Quorvel for this user: copies the built Quorvel.app to ~/Applications (replacing an earlier copy), lists it in
# the application menu with its icon, and makes that entry the desktop's handler of quorvel:// links; the other lines
# of ~/.config/mimeapps.list stay as they are.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"
bundle="$build/Quorvel.app"

if [[ ! -x "$bundle/Contents/MacOS/quorvel" ]]; then
    bash "$root/scripts/build.sh"
fi

applications="$HOME/Applications"
target="$applications/Quorvel.app"
mkdir -p "$applications"
# The new copy is complete before it takes the place of the old one.
staging="$(mktemp -d "$applications/.Quorvel-install.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cp -a "$bundle" "$staging/Quorvel.app"
rm -rf "$target"
mv "$staging/Quorvel.app" "$target"

"$target/Contents/MacOS/quorvel-handler" --menu quorvel "$target"
echo "Installed $target; it is in the application menu and opens quorvel:// links."
