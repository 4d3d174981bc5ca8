#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

struct UpdateInstallRequest {
    QByteArray archive;   // the downloaded archive, as served
    QByteArray signature; // its Ed25519 signature from the feed
    QByteArray publicKey; // the app's 32-byte public key
    QString version;      // the version the feed promised
    QString bundlePath;   // the running app's "X.app", replaced by the new build
};

// Installs a downloaded build in place of the app bundle and returns the new build's executable. Nothing is
// unpacked before the signature has been checked. The build is unpacked into a hidden folder beside the bundle,
// checked to be a whole app of the promised version, then swapped in by one exchange of names, so the bundle path
// holds either the old build or the new one, never a mixture; the old build is removed afterwards. Refused where
// the bundle's folder is not writable. Throws Error, with the bundle untouched. Blocks: run it in the background.
QString installUpdate(const UpdateInstallRequest& request);

} // namespace quorvel
