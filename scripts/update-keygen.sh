#!/usr/bin/env bash
# Makes the Ed25519 key pair Quorvel's updates are signed with. The secret key goes to the file named (PEM,
# readable by its owner only; keep it out of the repository and give it only to scripts/update-sign.sh). The
# public key is printed in the form the build takes:
#     cmake -B build -DQUORVEL_UPDATE_PUBLIC_KEY=<printed key> -DQUORVEL_UPDATE_FEED_URL=https://.../feed.json
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <secret-key.pem>" >&2
    exit 2
fi
if [ -e "$1" ]; then
    echo "$1 exists already; a signing key is never overwritten" >&2
    exit 1
fi
(umask 077 && openssl genpkey -algorithm ed25519 -out "$1")
# The DER form of an Ed25519 public key ends with its 32 raw bytes.
openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0
echo
