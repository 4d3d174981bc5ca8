#include "platform/tree_stamp.h"

#include <QCryptographicHash>
#include <QFile>

#include <climits>
#include <cstring>
#include <fts.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {
namespace {

struct FtsCloser {
    void operator()(FTS* walk) const { ::fts_close(walk); }
};

// Folders are listed in name order, so that the same tree gives the same stamp on any file system.
int byName(const FTSENT** a, const FTSENT** b) {
    return std::strcmp((*a)->fts_name, (*b)->fts_name);
}

// The fields of an item that move when it changes, laid out with no padding to hash.
struct ItemFacts {
    qint64 info;
    qint64 mode;
    qint64 size;
    qint64 device;
    qint64 inode;
    qint64 modifiedSeconds;
    qint64 modifiedNanoseconds;
    qint64 changedSeconds;
    qint64 changedNanoseconds;
};

std::unique_ptr<FTS, FtsCloser> openWalk(QByteArray& native) {
    char* const roots[] = {native.data(), nullptr};
    return std::unique_ptr<FTS, FtsCloser>(::fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, &byName));
}

} // namespace

QString treeStamp(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    const std::unique_ptr<FTS, FtsCloser> walk = openWalk(native);
    if (!walk)
        return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    bool rootRead = false;
    while (const FTSENT* entry = ::fts_read(walk.get())) {
        // A folder is met twice, before and after what it holds; once is enough.
        if (entry->fts_info == FTS_DP)
            continue;
        if (entry->fts_level == 0) {
            if (entry->fts_info == FTS_NS || entry->fts_info == FTS_ERR)
                return {};
            rootRead = true;
        }
        const qsizetype rootLength = native.size();
        digest.addData(QByteArrayView(entry->fts_path + rootLength, qsizetype(entry->fts_pathlen) - rootLength));
        digest.addData(QByteArrayView("\0", 1));
        // An item that could not be looked at (gone meanwhile, or in a folder that may not be read) is stamped by what
        // fts tells of it; its stat fields are then not filled in.
        ItemFacts facts{};
        facts.info = entry->fts_info;
        if (entry->fts_info != FTS_NS && entry->fts_info != FTS_ERR && entry->fts_statp) {
            const struct stat& info = *entry->fts_statp;
            facts.mode = info.st_mode;
            facts.size = info.st_size;
            facts.device = qint64(info.st_dev);
            facts.inode = qint64(info.st_ino);
            facts.modifiedSeconds = info.st_mtim.tv_sec;
            facts.modifiedNanoseconds = info.st_mtim.tv_nsec;
            facts.changedSeconds = info.st_ctim.tv_sec;
            facts.changedNanoseconds = info.st_ctim.tv_nsec;
        }
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(&facts), sizeof facts));
        // A link is stamped by where it leads, which may change with nothing else of it.
        if (entry->fts_info == FTS_SL || entry->fts_info == FTS_SLNONE) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(entry->fts_accpath, target, sizeof target);
            digest.addData(QByteArrayView(target, length > 0 ? qsizetype(length) : 0));
            digest.addData(QByteArrayView("\0", 1));
        }
    }
    if (!rootRead)
        return {};
    return QString::fromLatin1(digest.result().toHex());
}

std::optional<std::chrono::system_clock::time_point> lastChange(const QString& path) {
    QByteArray native = QFile::encodeName(path);
    const std::unique_ptr<FTS, FtsCloser> walk = openWalk(native);
    if (!walk)
        return std::nullopt;
    std::optional<std::chrono::system_clock::time_point> newest;
    while (const FTSENT* entry = ::fts_read(walk.get())) {
        if (entry->fts_info == FTS_NS || entry->fts_info == FTS_ERR || !entry->fts_statp) {
            if (entry->fts_level == 0)
                return std::nullopt;
            continue;
        }
        const timespec& time = entry->fts_statp->st_ctim;
        const auto point =
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
        if (!newest || point > *newest)
            newest = point;
    }
    return newest;
}

} // namespace quorvel::files
