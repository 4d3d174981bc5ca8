#!/usr/bin/env bash
# Makes a release of a built Quorvel.app that installed copies update themselves to: packs the bundle into
# <out-dir>/Quorvel-<version>.tar.gz, signs the archive with the secret key from scripts/update-keygen.sh and
# writes <out-dir>/feed.json, which names the archive at <base-url>/Quorvel-<version>.tar.gz. Upload both, the
# feed to the address the build was configured with. The format is described in src/app/updates/update_feed.h.
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 <secret-key.pem> <Quorvel.app> <https-base-url> <out-dir>" >&2
    exit 2
fi
key="$1"
app="${2%/}"
base="${3%/}"
out="$4"

case "$base" in
https://*) ;;
*)
    echo "the base address must start with https://" >&2
    exit 1
    ;;
esac
info="$app/Contents/Info.plist"
if [ ! -f "$info" ]; then
    echo "$info is missing" >&2
    exit 1
fi
# The build writes the XML form; the value follows its key on the next line.
version="$(sed -n '/<key>CFBundleShortVersionString<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p;}' "$info")"
if [ -z "$version" ] || ! [[ "$version" =~ ^[A-Za-z0-9.+_-]+$ ]]; then
    echo "no usable CFBundleShortVersionString in $info" >&2
    exit 1
fi
if [[ "$base" == *'"'* || "$base" == *'\'* ]]; then
    echo "the base address may hold neither quotes nor backslashes" >&2
    exit 1
fi

mkdir -p "$out"
archive="Quorvel-$version.tar.gz"
tar --create --gzip --owner=0 --group=0 --numeric-owner --file "$out/$archive" \
    --directory "$(dirname "$app")" "$(basename "$app")"
signature="$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$out/$archive" | base64 -w0)"
length="$(stat -c %s "$out/$archive")"
cat >"$out/feed.json" <<JSON
{
  "length": $length,
  "signature": "$signature",
  "url": "$base/$archive",
  "version": "$version"
}
JSON
echo "$out/feed.json"
