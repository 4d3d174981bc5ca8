#pragma once

#include <QString>

// An ad-hoc signature for app bundles: a seal of every file's content that tells whether the bundle changed since
// it was signed.
namespace quorvel::seal {

// "Contents/_CodeSignature/CodeResources" inside the bundle.
QString sealPath(const QString& bundle);

// Writes the bundle's seal: an XML property list whose "files2" dictionary maps the relative path of every file
// to {"hash2": SHA-256 of its content} and of every symbolic link to {"symlink": its target text}; the seal file
// itself is left out. Links are never followed. Throws Error (code 1) when the path is not a bundle or holds an
// item that cannot be sealed, FileError when a file cannot be read or the seal cannot be written.
void sealBundle(const QString& bundle);

// The outcome of checking a bundle against its seal; problem names the first difference found.
struct Verdict {
    bool valid = false;
    QString problem;
};

Verdict verifyBundle(const QString& bundle);

} // namespace quorvel::seal
