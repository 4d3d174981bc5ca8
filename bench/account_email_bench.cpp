// Looks for the signed-in account's address in a generated Desktop folder of about 200 MB whose only address sits
// in the storage folder scanned last, and compares the time with grep searching the same folder for
// "email_address": the read of every byte that any such search has to do.

#include "bench_report.h"

#include "profiles/account/account_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace quorvel;

namespace {

// The same id goes into the decoy records, the record with the address and config.json.
const QByteArray accountId = "4f1c2b7e-9a1d-4c33-8e55-0d2a6b1f3c77";
const QString address = QStringLiteral("someone@example.com");

struct Tree {
    const char* folder;
    int files;
    qsizetype size;
};

// Database-like bytes: mostly binary, with text records, some of which name the account without its address.
QByteArray storageFile(QRandomGenerator& random, qsizetype size) {
    QByteArray content(size, Qt::Uninitialized);
    // Fills whole 32-bit words, so the size has to be a multiple of four; otherwise the last bytes
    // would stay uninitialized.
    random.fillRange(reinterpret_cast<quint32*>(content.data()), size / 4);
    // The margin of 200 bytes keeps the longest record, 76 bytes, inside the content, so replace()
    // overwrites in place and the size stays as asked. Steps of 4096 to 8191 bytes give a 10 KiB
    // file two or three records.
    for (qsizetype at = 0; at + 200 < size; at += 4096 + random.bounded(4096)) {
        const QByteArray record = random.bounded(8) == 0
                                      ? "\x01" + accountId + "\x02{\"organization\":\"org\",\"role\":\"member\"}"
                                      : QByteArray("{\"key\":\"conversation\",\"value\":\"text of a message\"}");
        content.replace(at, record.size(), record);
    }
    return content;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    const QString desktop = root.path() + QStringLiteral("/Claude-Bench");
    // A fixed seed gives each run the same bytes and the same record positions, so the timings of
    // different runs can be compared.
    QRandomGenerator random(20250331);
    const Tree trees[] = {
        {"IndexedDB/https_claude.ai_0.indexeddb.leveldb", 20, 5 << 20},
        {"IndexedDB/https_claude.ai_0.indexeddb.blob/1/00", 2000, 10 << 10},
        {"Local Storage/leveldb", 15, 5 << 20},
        {"Session Storage", 4, 1 << 20},
    };
    qint64 total = 0;
    for (const Tree& tree : trees) {
        for (int i = 0; i < tree.files; ++i) {
            if (!writeFile(desktop + u'/' + QLatin1String(tree.folder) +
                               QStringLiteral("/%1.ldb").arg(i, 6, 10, QLatin1Char('0')),
                           storageFile(random, tree.size)))
                return 1;
            total += tree.size;
        }
    }
    QByteArray last = storageFile(random, 1 << 20);
    // Replacing zero bytes inserts the record, so the file grows past 1 MiB and the total below
    // takes last.size().
    last.replace(last.size() / 2, 0, "\x01" + accountId + "\x02{\"email_address\":\"" + address.toUtf8() + "\"}");
    // The name 999999 sorts after the numbered files 000000 to 000003 in the same folder.
    if (!writeFile(desktop + QStringLiteral("/Session Storage/999999.log"), last) ||
        !writeFile(desktop + QStringLiteral("/config.json"), "{\"lastKnownAccountUuid\":\"" + accountId + "\"}"))
        return 1;
    total += last.size();

    auto grep = [&] {
        QProcess process;
        // With -a grep reads the binary files as text, and with -c it prints counts instead of the
        // long matching lines.
        process.start(QStringLiteral("grep"), {QStringLiteral("-rac"), QStringLiteral("email_address"), desktop});
        process.waitForFinished(-1);
    };
    // One untimed pass of each comes before the measurements, so both start with files that were
    // already read, and a wrong result ends the benchmark before it times anything.
    std::optional<QString> found = AccountInfo::scanDesktopFolder(desktop);
    grep();
    if (found != address) {
        std::fprintf(stderr, "the scan found %s instead of %s\n",
                     qUtf8Printable(found.value_or(QStringLiteral("nothing"))), qUtf8Printable(address));
        return 1;
    }
    const double ours = bench::medianSecondsFor(5, [&] { found = AccountInfo::scanDesktopFolder(desktop); });
    const double floor = bench::medianSecondsFor(5, grep);
    // The shift turns bytes into whole MiB: about 199.5 MiB is shown as 199.
    return bench::report(QStringLiteral("e-mail scan of a %1 MB Desktop folder").arg(total >> 20), ours, floor) ? 0 : 1;
}
