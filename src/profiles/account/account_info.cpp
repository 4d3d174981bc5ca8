#include "profiles/account/account_info.h"

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/file_reader.h"
#include "platform/json.h"
#include "profiles/account/account_email.h"

#include <QDirIterator>
#include <QFileInfo>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// A view redraws far more often than this; a folder that gave no address is looked at again only this much later.
constexpr qint64 rescanAfterMs = 30'000;
// Larger files are not the small records that hold an account; empty ones hold nothing.
constexpr qint64 largestScannedFile = 19'999'999;

std::optional<QByteArray> accountId(FileReader& reader, const QString& folder) {
    const std::optional<QByteArrayView> config = reader.readAll(folder + u"/config.json"_s, files::readLimit::json);
    if (!config)
        return std::nullopt;
    try {
        const QJsonValue id = json::parseObject(config->toByteArray()).value(u"lastKnownAccountUuid"_s);
        if (!id.isString())
            return std::nullopt;
        return id.toString().toUtf8();
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

AccountInfo& AccountInfo::shared() {
    static AccountInfo info(Clock::system());
    return info;
}

AccountInfo::AccountInfo(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

std::optional<QString> AccountInfo::email(const QString& desktopDir) {
    const QString key = files::folderKey(desktopDir);
    if (const auto found = m_emails.constFind(key); found != m_emails.cend())
        return *found;
    const QDateTime now = m_clock.now();
    if (const auto asked = m_asked.constFind(key); asked != m_asked.cend() && asked->msecsTo(now) < rescanAfterMs)
        return std::nullopt;
    m_asked.insert(key, now);

    // Read relative to the home folder, not to whatever folder the app was started in.
    const QString folder = files::expandTilde(desktopDir);
    // A read of up to hundreds of megabytes: the app's end need not wait for it.
    runInPool(
        abandonablePool(), this, [folder] { return scanDesktopFolder(folder); },
        [this, key](const std::optional<QString>& address) {
            if (!address || m_emails.value(key) == *address)
                return;
            m_emails.insert(key, *address);
            emit emailsChanged();
        });
    return std::nullopt;
}

std::optional<QString> AccountInfo::scanDesktopFolder(const QString& path) {
    FileReader reader;
    const std::optional<QByteArray> id = accountId(reader, path);
    if (!id)
        return std::nullopt;
    for (const QString& store : {u"IndexedDB"_s, u"Local Storage"_s, u"Session Storage"_s}) {
        QDirIterator entries(path + u'/' + store, QDir::Files | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo info = entries.fileInfo();
            if (info.isSymLink() || !info.isFile() || info.size() < 1 || info.size() > largestScannedFile)
                continue;
            const std::optional<QByteArrayView> content = reader.readAll(info.filePath(), largestScannedFile);
            if (!content)
                continue;
            if (std::optional<QString> address = emailAfterAccountId(*content, *id))
                return address;
        }
    }
    return std::nullopt;
}

} // namespace quorvel
