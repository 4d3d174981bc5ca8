// Copies a generated browser-engine data folder (thousands of small files, a few large ones, about 1 GB) with the
// copy runner, progress monitor included, and with "cp -a", alternating, and reports the medians. The platform's
// copy alone is timed as well, to show what the progress costs.
#include "platform/data_copy.h"
#include "profiles/data/copy_progress.h"
#include "profiles/data/copy_runner.h"

#include "bench_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 5;

// Writes files below one root from a shared block of noise, and keeps the file count and byte
// total that main() prints. The noise is made once, so a gigabyte of content needs no further
// random numbers.
class TreeWriter {
public:
    explicit TreeWriter(QString root) : m_root(std::move(root)), m_noise(qsizetype(64) << 20, 0) {
        std::mt19937_64 random(42);
        for (qsizetype i = 0; i + 8 <= m_noise.size(); i += 8) {
            const quint64 value = random();
            std::memcpy(m_noise.data() + i, &value, 8);
        }
    }

    void file(const QString& relative, qint64 size) {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qUtf8Printable(path));
        for (qint64 written = 0; written < size;) {
            // The offset stays below half the noise and a chunk is at most the other half, so a
            // read ends inside the buffer: 200 MiB takes six chunks of 32 MiB and one of 8 MiB.
            // Moving on by 4099 starts successive chunks at different bytes, so neighbouring files
            // do not begin alike.
            const qint64 offset = (m_offset += 4099) % (m_noise.size() / 2);
            const qint64 chunk = std::min<qint64>(size - written, m_noise.size() / 2);
            out.write(m_noise.constData() + offset, chunk);
            written += chunk;
        }
        m_bytes += size;
        ++m_files;
    }

    qint64 bytes() const { return m_bytes; }
    int files() const { return m_files; }

private:
    QString m_root;
    QByteArray m_noise;
    qint64 m_offset = 0;
    qint64 m_bytes = 0;
    int m_files = 0;
};

// bind() creates the socket's entry in the file system, and it stays after close(), so the copies
// meet a socket among the ordinary files. The folder has to exist already.
void makeSocket(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the array is copied, so the zeroed address keeps its terminating
    // null; a longer path would be cut.
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}

// A profile's Desktop data folder as the browser engine leaves it while it runs.
void makeDataFolder(const QString& root, TreeWriter& tree) {
    // The fixed seed makes the sizes the same on each start. The tree gets 60 x 80 leveldb files,
    // 2000 cache files, four small files and four large ones, 6808 in all; the links and the
    // socket are not counted.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> small(512, 32 * 1024);
    std::uniform_int_distribution<int> cached(1024, 64 * 1024);
    for (int folder = 0; folder < 60; ++folder) {
        for (int file = 0; file < 80; ++file)
            tree.file(u"Default/IndexedDB/https_claude.ai_%1.indexeddb.leveldb/%2.ldb"_s.arg(folder).arg(file),
                      small(random));
    }
    for (int file = 0; file < 2000; ++file)
        tree.file(u"Default/Cache/Cache_Data/f_%1"_s.arg(file, 6, 16, QLatin1Char('0')), cached(random));
    for (const char* name : {"Local State", "Default/Preferences", "Default/Cookies", "Default/History"})
        tree.file(QString::fromLatin1(name), small(random));
    const qint64 mb = 1 << 20;
    tree.file(u"Default/Service Worker/CacheStorage/large-1"_s, 200 * mb);
    tree.file(u"Default/Service Worker/CacheStorage/large-2"_s, 200 * mb);
    tree.file(u"Default/Local Storage/leveldb/large-3.ldb"_s, 250 * mb);
    tree.file(u"Default/blob_storage/large-4"_s, 150 * mb);
    // The links point to a name that is not created in the folder, so a copy has to recreate the
    // link itself instead of following it.
    for (const char* lock : {"SingletonLock", "SingletonCookie"})
        QFile::link(u"host-4242"_s, root + u'/' + QString::fromLatin1(lock));
    makeSocket(QFile::encodeName(root + u"/SingletonSocket"_s));
}

// sync() writes out what earlier copies and the removal left pending, so that this disk work does
// not fall into the next timing. The target also has to be gone before cp -a, which would
// otherwise copy into the existing folder, as floor/desktop.
void removeAndSettle(const QString& path) {
    QDir(path).removeRecursively();
    ::sync();
}

// Processor seconds, user and system, that this process or its finished children used so far.
double processorSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Takes the list by value, so sorting leaves the caller's order alone. Five times give the third
// smallest; an empty list is not allowed.
double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QDir::tempPath() + u"/bench-copy-XXXXXX"_s);
    if (!work.isValid())
        qFatal("cannot make a temporary folder");
    const QString source = work.path() + u"/desktop"_s;
    TreeWriter tree(source);
    makeDataFolder(source, tree);
    std::printf("tree: %d files, %.0f MB\n", tree.files(), double(tree.bytes()) / (1 << 20));
    const QString ours = work.path() + u"/ours"_s;
    const QString floor = work.path() + u"/floor"_s;
    const QString plain = work.path() + u"/plain"_s;

    CopyProgress progress;
    int publications = 0;
    QObject::connect(&progress, &CopyProgress::doneChanged, &app, [&publications] { ++publications; });
    CopyRunner runner(progress);

    QList<double> oursTimes;
    QList<double> floorTimes;
    QList<double> plainTimes;
    // On a busy machine the wall-clock times mostly say how the processors were shared; the processor time each
    // copy used does not depend on that.
    QList<double> oursProcessor;
    QList<double> floorProcessor;
    for (int run = 0; run < runs; ++run) {
        removeAndSettle(ours);
        const double oursStart = processorSeconds(RUSAGE_SELF);
        oursTimes.append(bench::secondsFor([&] {
            // The runner reports its end through the callback, and the local loop holds the timing
            // open until then. The callback has to come after exec() has begun, because an earlier
            // quit() would not stop the loop.
            QEventLoop loop;
            runner.copyWithProgress(u"Copying “bench”"_s, {{source, ours}}, [&loop](const CopyOutcome& outcome) {
                if (outcome.error)
                    qFatal("copy failed: %s", qUtf8Printable(outcome.error->message()));
                loop.quit();
            });
            loop.exec();
        }));
        removeAndSettle(floor);
        oursProcessor.append(processorSeconds(RUSAGE_SELF) - oursStart);
        // RUSAGE_CHILDREN counts a child only once it has ended and been waited for. execute()
        // waits for cp, so the difference taken afterwards includes it.
        const double floorStart = processorSeconds(RUSAGE_CHILDREN);
        floorTimes.append(bench::secondsFor([&] {
            if (QProcess::execute(u"cp"_s, {u"-a"_s, source, floor}) != 0)
                qFatal("cp -a failed");
        }));
        floorProcessor.append(processorSeconds(RUSAGE_CHILDREN) - floorStart);
        removeAndSettle(plain);
        plainTimes.append(bench::secondsFor([&] { files::copyDataItem(source, plain); }));
    }
    // The counter is not reset between runs, so one copy's share is this figure divided by the
    // number of runs.
    std::printf("progress: %d publications of the done figure over %d copies, last %lld of %lld bytes\n", publications,
                runs, static_cast<long long>(progress.done()), static_cast<long long>(progress.total()));
    std::printf("processor time: ours %.6f s (progress included), cp -a %.6f s\n", median(oursProcessor),
                median(floorProcessor));
    std::printf("the same copy without the runner and its progress: %.6f s\n", median(plainTimes));
    // Only the wall-clock medians decide the exit status; the processor times and the plain copy
    // are just printed.
    return bench::report(u"copy"_s, median(oursTimes), median(floorTimes)) ? 0 : 1;
}
