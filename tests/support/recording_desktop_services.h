#pragma once

#include "platform/desktop_services.h"

#include <QStringList>

namespace quorvel::testsupport {

// Desktop services that only record what they were asked, one line per call: "url <link>", "open <path>",
// "reveal <path>" or "copy <text>". Opening fails while `failOpening` is set.
class RecordingDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override {
        calls.append(QStringLiteral("url ") + url.toString());
        return !failOpening;
    }
    bool openPath(const QString& path) override {
        calls.append(QStringLiteral("open ") + path);
        return !failOpening;
    }
    void revealInFileManager(const QString& path) override { calls.append(QStringLiteral("reveal ") + path); }
    void copyText(const QString& text) override {
        calls.append(QStringLiteral("copy ") + text);
        clipboard = text;
    }

    QStringList calls;
    QString clipboard;
    bool failOpening = false;
};

} // namespace quorvel::testsupport
