/*
 * Builds an app bundle around the fixture program and reads back what each start of that program
 * left behind. The two halves meet in the record folder, where files are named by process id: one
 * ending in ".record" describes a start, one ending in ".links" lists links handed to a running
 * instance. A test makes the bundle, starts its program, waits for the record by process id and
 * then compares it. ProcessGuard works apart from the records, on process ids alone, and cleans up
 * when it goes out of scope.
 */
#include "fixture_app.h"

#include "test_home.h"

#include "platform/file_ops.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>

namespace quorvel::testsupport {
namespace {

// An icon set with one 128-pixel PNG image ("ic07").
QByteArray iconSet() {
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(QColor(0xd9, 0x77, 0x57));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // Both lengths are big-endian and include their own 8-byte header of type and length: a PNG of
    // 1000 bytes gives an element of 1008 and a file of 1016.
    const QByteArray element = "ic07" + bigEndian(quint32(8 + png.size())) + png;
    return "icns" + bigEndian(quint32(8 + element.size())) + element;
}

// The data alternates keys and values, each ended by a NUL. Repeated "arg" and "env" keys add up,
// for the other keys the last value wins, and unknown keys are skipped.
std::optional<FixtureRecord> parseRecord(const QByteArray& data) {
    const QList<QByteArray> tokens = data.split('\0');
    FixtureRecord record;
    // The data ends with a NUL, so the last token is empty.
    for (qsizetype index = 0; index + 1 < tokens.size(); index += 2) {
        const QByteArray& key = tokens[index];
        const QByteArray& value = tokens[index + 1];
        if (key == "pid") {
            record.pid = value.toInt();
        } else if (key == "exe") {
            record.executable = QFile::decodeName(value);
        } else if (key == "dataDir") {
            record.dataDir = QString::fromUtf8(value);
        } else if (key == "handedOverTo") {
            record.handedOverTo = value.toInt();
        } else if (key == "arg") {
            record.args.append(QString::fromUtf8(value));
        } else if (key == "env") {
            // Only the first equals sign separates: "A=b=c" gives the name "A" and the value
            // "b=c". An entry without a name or an equals sign is left out.
            const qsizetype equals = value.indexOf('=');
            if (equals > 0)
                record.env.insert(QString::fromUtf8(value.left(equals)), QString::fromUtf8(value.mid(equals + 1)));
        }
    }
    // A missing or unreadable id leaves 0 here, so empty data counts as no record.
    if (record.pid == 0)
        return std::nullopt;
    return record;
}

} // namespace

QString makeFixtureApp(const QString& folder, const FixtureAppOptions& options) {
    // The check below does not follow links, so a link left at this path counts as existing even
    // when its target is gone.
    const QString app = folder + u'/' + options.name + QStringLiteral(".app");
    if (files::exists(app, files::Links::DoNotFollow))
        files::removeItem(app);
    const QString contents = app + QStringLiteral("/Contents");
    files::createFolders(contents + QStringLiteral("/MacOS"));
    files::copyItem(fixtureProgram(), contents + QStringLiteral("/MacOS/") + options.executableName);
    files::setMode(contents + QStringLiteral("/MacOS/") + options.executableName, 0755);
    writeFile(contents + QStringLiteral("/Resources/") + options.iconFile, iconSet());

    // The link made below has the relative target "A", which is resolved beside the link itself,
    // so it still holds when the bundle is copied or moved.
    const QString framework = contents + QStringLiteral("/Frameworks/Claude Framework.framework/Versions");
    writeFile(framework + QStringLiteral("/A/Resources/framework.txt"), "fixture framework\n");
    if (!QFile::link(QStringLiteral("A"), framework + QStringLiteral("/Current")))
        throw std::runtime_error("cannot link the framework's current version");

    QVariantMap info{
        {QStringLiteral("CFBundleIdentifier"), options.bundleIdentifier},
        {QStringLiteral("CFBundleName"), options.name},
        {QStringLiteral("CFBundleDisplayName"), options.name},
        {QStringLiteral("CFBundleExecutable"), options.executableName},
        {QStringLiteral("CFBundleIconFile"), options.iconFile},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), options.shortVersion},
    };
    if (options.build)
        info.insert(QStringLiteral("CFBundleVersion"), *options.build);
    // This changes the property list alone. Another CFBundleExecutable given here does not rename
    // the copied program, and removing CFBundleIconFile leaves the icon on disk. As it runs after
    // the build is set, it can replace or remove CFBundleVersion too.
    for (auto it = options.extraInfo.begin(); it != options.extraInfo.end(); ++it) {
        if (it.value().isValid())
            info.insert(it.key(), it.value());
        else
            info.remove(it.key());
    }
    plist::writeFile(contents + QStringLiteral("/Info.plist"), info, options.format);
    return app;
}

QStringList itemsBelow(const QString& root) {
    QStringList paths;
    // Without FollowSymlinks the walk does not enter linked folders, so what lies under
    // "Versions/A" is not listed again through "Versions/Current".
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links must stay out for makeReadOnly: changing a mode through a link would change its
        // target, which may lie outside the root.
        if (!it.fileInfo().isSymLink())
            paths.append(path);
    }
    return paths;
}

void makeReadOnly(const QString& bundle) {
    // The list is complete before the first mode changes, and it includes the bundle folder
    // itself, which itemsBelow leaves out.
    const QStringList paths = itemsBelow(bundle) << bundle;
    // The owner's execute bit decides for files: 0755 becomes 0555 and 0644 becomes 0444. Folders
    // need the execute bit to be entered.
    for (const QString& path : paths)
        files::setMode(path, files::isFolder(path) || (files::mode(path) & 0100) ? 0555 : 0444);
}

QString fixtureProgram() {
    return QStringLiteral(QUORVEL_FIXTURE_PROGRAM);
}

// A variable that is set but empty counts as unset.
QString fixtureRecordFolder() {
    const QString custom = qEnvironmentVariable(fixtureRecordFolderVariable);
    return custom.isEmpty() ? home() + QStringLiteral("/fixture-records") : custom;
}

std::optional<FixtureRecord> fixtureRecord(qint32 pid) {
    const auto data = files::readAll(fixtureRecordFolder() + u'/' + QString::number(pid) + QStringLiteral(".record"),
                                     files::readLimit::record);
    return data ? parseRecord(*data) : std::nullopt;
}

std::optional<FixtureRecord> waitForFixtureRecord(qint32 pid, int timeoutMs) {
    std::optional<FixtureRecord> record;
    // The wait keeps processing Qt events, so timers and signals of the test still run meanwhile.
    // The condition stores the record it found, so the one that ended the wait is the one
    // returned.
    if (!QTest::qWaitFor([&] { return (record = fixtureRecord(pid)).has_value(); }, timeoutMs))
        return std::nullopt;
    return record;
}

QList<FixtureRecord> fixtureRecords() {
    QList<FixtureRecord> records;
    const QStringList names = QDir(fixtureRecordFolder()).entryList({QStringLiteral("*.record")}, QDir::Files);
    for (const QString& name : names) {
        // Chopping the 7 characters of ".record" leaves the id: "4711.record" gives 4711. A file
        // whose record cannot be parsed is skipped.
        if (const auto record = fixtureRecord(name.chopped(7).toInt()))
            records.append(*record);
    }
    // The folder lists names as text, which puts "1000" before "999"; this orders the ids as
    // numbers.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return records;
}

QStringList fixtureLinks(qint32 pid) {
    const auto data = files::readAll(fixtureRecordFolder() + u'/' + QString::number(pid) + QStringLiteral(".links"),
                                     files::readLimit::record);
    QStringList links;
    if (!data)
        return links;
    // Skipping empty pieces drops the one after the last NUL.
    for (const QByteArray& link : data->split('\0')) {
        if (!link.isEmpty())
            links.append(QString::fromUtf8(link));
    }
    return links;
}

ProcessGuard::~ProcessGuard() {
    for (const qint32 pid : m_pids) {
        // Only a child not reaped yet is still ours to signal: a reaped id may already name another process.
        siginfo_t info{};
        // WNOHANG returns at once and WNOWAIT leaves an ended child to be reaped below. The call
        // fails for an id that is no longer our child, so an id added twice is skipped the second
        // time.
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            continue;
        // waitid leaves si_pid at 0 while the child still runs; one that has already ended needs
        // no signal, just the reaping that follows.
        if (info.si_pid == 0)
            ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace quorvel::testsupport
