#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace quorvel {

// What the windows ask of the desktop: handing links and folders to their apps, showing a file in the file manager,
// and the clipboard.
class DesktopServices {
public:
    DesktopServices() = default;
    virtual ~DesktopServices() = default;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // The desktop's services of this machine, created on first use and never released.
    static DesktopServices& shared();

    // Hands the link to the app the desktop opens its scheme with; false when that could not be started.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens the folder (or file) in the desktop's app for it; false when that could not be started.
    virtual bool openPath(const QString& path) = 0;
    // Shows the file manager with the file selected; where no file manager offers that, opens the file's folder.
    virtual void revealInFileManager(const QString& path) = 0;
    // Empties the clipboard, then puts the text on it as plain text.
    virtual void copyText(const QString& text) = 0;
};

std::unique_ptr<DesktopServices> createDesktopServices();

} // namespace quorvel
