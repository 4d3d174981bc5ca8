#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

struct UpdateInstallRequest {
    QString archivePath;  // the downloaded archive, as served, inside the staging folder
    QByteArray signature; // its Ed25519 signature from the feed
    QByteArray publicKey; // the app's 32-byte public key
    QString version;      // the version the feed promised
    QString bundlePath;   // the running app's "X.app", replaced by the new build
    QString stagingPath;  // the folder from makeStagingFolder; the build is unpacked inside it
};

// Why no update can be installed over the bundle (it is not an app bundle, or its folder is not writable for this
// user); none when one can. Asked before the user is, so that nobody agrees to an install that cannot succeed.
std::optional<QString> installBlocker(const QString& bundlePath);

// A fresh hidden folder beside the bundle for the download and the unpacked build, on the bundle's file system so
// that the final swap is one rename. The staging folders of earlier installs that never ended (the app was killed
// while unpacking) are removed first. Throws Error. Blocks: run it in the background.
QString makeStagingFolder(const QString& bundlePath);

// Installs a downloaded build in place of the app bundle and returns the new build's executable. Nothing is
// unpacked before the signature has been checked. The build is unpacked into the staging folder, checked to be a
// whole app of the promised version, then swapped in by one exchange of names, so the bundle path holds either the
// old build or the new one, never a mixture; the old build is removed afterwards, and so is whatever was unpacked
// when the install fails. The archive is left to the caller. Throws Error, with the bundle untouched. Blocks: run it
// in the background.
QString installUpdate(const UpdateInstallRequest& request);

} // namespace quorvel
