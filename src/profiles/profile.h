#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QHashFunctions>

#include <optional>

namespace quorvel {

// The nine badge colours, in the order of every colour list.
enum class ProfileColor { orange, red, yellow, green, teal, blue, purple, pink, graphite };

// Which icon a profile's own app copy shows in the Dock.
enum class DockIconStyle { claude, badge };

QList<ProfileColor> allProfileColors();
QString colorName(ProfileColor color);
std::optional<ProfileColor> profileColorNamed(const QString& name);
QString displayName(ProfileColor color);
// The colour's fixed sRGB value with alpha 1.
QColor nsColor(ProfileColor color);

QList<DockIconStyle> allDockIconStyles();
QString styleName(DockIconStyle style);
std::optional<DockIconStyle> dockIconStyleNamed(const QString& name);
// How the style is offered to the user: "Claude's original" or "Quorvel badge".
QString styleLabel(DockIconStyle style);

// One environment variable of a profile.
struct EnvVar {
    QUuid id = QUuid::createUuid();
    QString key;
    QString value;

    friend bool operator==(const EnvVar&, const EnvVar&) = default;
};
size_t qHash(const EnvVar& var, size_t seed = 0) noexcept;

// Seconds since 1 January 2001 00:00:00 UTC, the form in which a profile's creation time is stored.
using ReferenceSeconds = double;
ReferenceSeconds referenceSecondsNow();
ReferenceSeconds referenceSeconds(const QDateTime& time);

// One fully separate copy of Claude Desktop and Claude Code: a plain value owned by the profile store.
struct Profile {
    QUuid id;
    QString name;
    ProfileColor color = ProfileColor::orange;
    QString symbol;
    QString desktopDir;
    QString codeDir;
    bool openAtStart = false;
    QString notes;
    QList<EnvVar> env;
    ReferenceSeconds createdAt = 0;
    std::optional<QString> importedFrom;
    std::optional<double> customIconStamp;
    DockIconStyle dockIcon = DockIconStyle::badge;

    friend bool operator==(const Profile&, const Profile&) = default;

    // A file-name-safe form of the name: letters and numbers kept, every run of anything else one "-"; a long one
    // is cut at a character boundary so that the names made from it stay within a file name's 255 bytes.
    QString slug() const;
    // The variables a profile's processes get: its own, then CLAUDE_CONFIG_DIR and QUORVEL_PROFILE.
    QMap<QString, QString> environment() const;
    // The custom badge image's location while the profile uses one.
    std::optional<QString> customIconURL() const;

    // The symbols the icon picker offers; the first, empty, stands for the initial.
    static const QStringList& symbols();
};
// Covers every field, as equality does.
size_t qHash(const Profile& profile, size_t seed = 0) noexcept;

// The text lower-cased, every user-perceived character that is neither a letter nor a number turned into "-", runs
// of "-" collapsed and none at either end; empty when nothing is left. The stem of the names made for files.
QString dashedName(const QString& text);

// The most UTF-8 bytes of a profile's slug: its folders are named "<slug>-<n>" and its terminal command
// "claude-<slug>-<short id>", and a file name holds at most 255 bytes.
inline constexpr qsizetype maxSlugBytes = 239;

// Whether the slug of a profile so named is cut short to fit a file name.
bool isSlugShortened(const QString& name);

// The letter a badge shows when it has no symbol: the first character of the name, spaces and tabs trimmed,
// upper-cased; "?" when nothing is left.
QString profileInitial(const QString& name);

// Existing Claude data that can become a profile.
struct ImportCandidate {
    QString name;
    QString desktopDir;
    QString codeDir;

    friend bool operator==(const ImportCandidate&, const ImportCandidate&) = default;
};
size_t qHash(const ImportCandidate& candidate, size_t seed = 0) noexcept;

} // namespace quorvel
