/*
 * Turns profile values into the forms the rest of the app needs: colour and style names, file-name
 * stems, process variables, icon paths and hashes. Colours all come from one table, which is
 * indexed by enum value and searched by name. Names pass through a chain: dashed first, then cut
 * to the byte limit, then given a fallback when nothing is left. Apart from reading the clock, the
 * functions depend only on their arguments and fixed tables or paths.
 */
#include "profiles/profile.h"

#include "platform/enum_names.h"
#include "platform/text.h"
#include "profiles/app_paths.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace quorvel {
namespace {

struct ColorEntry {
    ProfileColor color;
    const char* name;
    double red, green, blue;
};

// The rows must stay in the order of the enum, because lookups use the enum's value as the index:
// graphite is 8 and so the ninth row. A new colour needs its row at the same position.
constexpr std::array<ColorEntry, 9> colorTable{{
    {ProfileColor::orange, "orange", 0.96, 0.45, 0.20},
    {ProfileColor::red, "red", 0.86, 0.25, 0.27},
    {ProfileColor::yellow, "yellow", 0.93, 0.72, 0.13},
    {ProfileColor::green, "green", 0.24, 0.68, 0.40},
    {ProfileColor::teal, "teal", 0.13, 0.65, 0.66},
    {ProfileColor::blue, "blue", 0.20, 0.47, 0.90},
    {ProfileColor::purple, "purple", 0.55, 0.36, 0.88},
    {ProfileColor::pink, "pink", 0.90, 0.35, 0.63},
    {ProfileColor::graphite, "graphite", 0.42, 0.44, 0.48},
}};

const ColorEntry& entry(ProfileColor color) {
    return colorTable[std::size_t(color)];
}

bool isLetterOrNumber(const QString& grapheme) {
    // The first code point decides for the whole character, so an "e" followed by a combining
    // accent is kept together with its accent. Empty text gives 0, which is neither letter nor
    // number.
    const char32_t first = grapheme.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

} // namespace

QList<ProfileColor> allProfileColors() {
    QList<ProfileColor> colors;
    for (const ColorEntry& e : colorTable)
        colors.append(e.color);
    return colors;
}

QString colorName(ProfileColor color) {
    return QString::fromLatin1(entry(color).name);
}

std::optional<ProfileColor> profileColorNamed(const QString& name) {
    // The match is exact and case-sensitive: "orange" is found, while the display form "Orange"
    // gives nothing.
    for (const ColorEntry& e : colorTable)
        if (name == QLatin1String(e.name))
            return e.color;
    return std::nullopt;
}

QString displayName(ProfileColor color) {
    const QString name = colorName(color);
    return name.left(1).toUpper() + name.mid(1);
}

QColor nsColor(ProfileColor color) {
    const ColorEntry& e = entry(color);
    return QColor::fromRgbF(float(e.red), float(e.green), float(e.blue), 1.0f);
}

QList<DockIconStyle> allDockIconStyles() {
    return {DockIconStyle::claude, DockIconStyle::badge};
}

QString styleName(DockIconStyle style) {
    return style == DockIconStyle::claude ? QStringLiteral("claude") : QStringLiteral("badge");
}

QString styleLabel(DockIconStyle style) {
    return style == DockIconStyle::claude ? QStringLiteral("Claude's original") : QStringLiteral("Quorvel badge");
}

std::optional<DockIconStyle> dockIconStyleNamed(const QString& name) {
    return caseNamed(allDockIconStyles(), styleName, name);
}

ReferenceSeconds referenceSecondsNow() {
    return referenceSeconds(QDateTime::currentDateTimeUtc());
}

ReferenceSeconds referenceSeconds(const QDateTime& time) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Milliseconds are kept as the fraction: one minute and 500 ms after the reference gives 60.5,
    // and earlier times come out negative.
    return double(reference.msecsTo(time)) / 1000.0;
}

QString dashedName(const QString& text) {
    QString dashed;
    for (const QString& grapheme : text::graphemes(text.toLower()))
        dashed += isLetterOrNumber(grapheme) ? grapheme : QStringLiteral("-");
    // Splitting without empty parts collapses runs and trims both ends at once: "R&D  Team!"
    // becomes "r-d--team-" and then "r-d-team".
    return dashed.split(u'-', Qt::SkipEmptyParts).join(u'-');
}

namespace {

// The dashed name, cut after the last whole character that fits, and never ending in "-".
QString boundedSlug(const QString& name) {
    QString slug = text::utf8Prefix(dashedName(name), maxSlugBytes);
    // The cut can land just after a dash: 238 letters, a space and one more letter make 240 bytes,
    // the first 239 end in "-", and 238 remain.
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug;
}

} // namespace

bool isSlugShortened(const QString& name) {
    // Measures bytes before the cut, not characters: 120 times "é" is 240 bytes and so counts as
    // shortened.
    return dashedName(name).toUtf8().size() > maxSlugBytes;
}

QString Profile::slug() const {
    const QString slug = boundedSlug(name);
    // A name such as "!!!" leaves nothing, hence the fallback. Slugs are not unique: "Work" and
    // "work!" both give "work", so callers must tell such profiles apart by something else.
    return slug.isEmpty() ? QStringLiteral("profile") : slug;
}

QMap<QString, QString> Profile::environment() const {
    QMap<QString, QString> result;
    for (const EnvVar& var : env) {
        // An empty key counts as blank too, since the test holds for no characters at all. Other
        // keys are used untrimmed, and when two are equal the later one wins.
        const bool blank = std::all_of(var.key.cbegin(), var.key.cend(), text::isBlank);
        if (!blank)
            result.insert(var.key, var.value);
    }
    // Inserted after the user's variables so that these two replace any of the same name;
    // otherwise a profile could point its processes at another Code folder.
    result.insert(QStringLiteral("CLAUDE_CONFIG_DIR"), codeDir);
    result.insert(QStringLiteral("QUORVEL_PROFILE"), name);
    return result;
}

std::optional<QString> Profile::customIconURL() const {
    // The stamp only tells whether a custom image is in use; it is not part of the path, so a
    // changed image keeps the same location. Whether the file exists is not checked.
    if (!customIconStamp)
        return std::nullopt;
    return paths::iconsURL() + u'/' + paths::idText(id) + QStringLiteral(".png");
}

const QStringList& Profile::symbols() {
    static const QStringList list{
        QString(),
        QStringLiteral("briefcase.fill"),
        QStringLiteral("house.fill"),
        QStringLiteral("person.fill"),
        QStringLiteral("building.2.fill"),
        QStringLiteral("laptopcomputer"),
        QStringLiteral("hammer.fill"),
        QStringLiteral("graduationcap.fill"),
        QStringLiteral("flask.fill"),
        QStringLiteral("star.fill"),
        QStringLiteral("heart.fill"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("leaf.fill"),
        QStringLiteral("flame.fill"),
        QStringLiteral("moon.fill"),
        QStringLiteral("sun.max.fill"),
        QStringLiteral("cloud.fill"),
        QStringLiteral("globe"),
        QStringLiteral("cart.fill"),
        QStringLiteral("banknote.fill"),
        QStringLiteral("gamecontroller.fill"),
        QStringLiteral("music.note"),
        QStringLiteral("camera.fill"),
        QStringLiteral("paintbrush.fill"),
        QStringLiteral("terminal.fill"),
        QStringLiteral("lock.fill"),
        QStringLiteral("shield.fill"),
        QStringLiteral("cube.fill"),
        QStringLiteral("gearshape.fill"),
        QStringLiteral("paperplane.fill"),
    };
    return list;
}

QString profileInitial(const QString& name) {
    // Splitting into whole characters keeps a letter with its combining marks, or a joined emoji,
    // from being cut apart.
    const QStringList chars = text::graphemes(text::trimBlanks(name));
    return chars.isEmpty() ? QStringLiteral("?") : chars.first().toUpper();
}

size_t qHash(const EnvVar& var, size_t seed) noexcept {
    return qHashMulti(seed, var.id, var.key, var.value);
}

size_t qHash(const Profile& profile, size_t seed) noexcept {
    // An absent optional hashes apart from every present value, as it compares.
    const auto optionalHash = [](const auto& optional) { return optional ? qHashMulti(1, *optional) : size_t(0); };
    // Equal profiles must hash alike, so only fields that equality compares may go in. The
    // variables are hashed in order, just as list equality treats a different order as a different
    // profile.
    return qHashMulti(seed, profile.id, profile.name, int(profile.color), profile.symbol, profile.desktopDir,
                      profile.codeDir, profile.openAtStart, profile.notes,
                      qHashRange(profile.env.cbegin(), profile.env.cend()), profile.createdAt,
                      optionalHash(profile.importedFrom), optionalHash(profile.customIconStamp), int(profile.dockIcon));
}

size_t qHash(const ImportCandidate& candidate, size_t seed) noexcept {
    return qHashMulti(seed, candidate.name, candidate.desktopDir, candidate.codeDir);
}

} // namespace quorvel
