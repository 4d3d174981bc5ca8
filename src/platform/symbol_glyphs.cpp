#include "platform/symbol_glyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::symbols {
namespace {

struct Entry {
    const char* symbol;
    char32_t codePoint;
};

// Each symbol with the Material icon closest in meaning (its ligature name in the comment).
constexpr std::array symbolTable{
    // Badge symbols.
    Entry{"briefcase.fill", 0xe8f9},      // work
    Entry{"house.fill", 0xe88a},          // home
    Entry{"person.fill", 0xe7fd},         // person
    Entry{"building.2.fill", 0xea40},     // apartment
    Entry{"laptopcomputer", 0xe31e},      // laptop
    Entry{"hammer.fill", 0xe869},         // build
    Entry{"graduationcap.fill", 0xe80c},  // school
    Entry{"flask.fill", 0xea4b},          // science
    Entry{"star.fill", 0xe838},           // star
    Entry{"heart.fill", 0xe87d},          // favorite
    Entry{"bolt.fill", 0xea0b},           // bolt
    Entry{"leaf.fill", 0xea35},           // eco
    Entry{"flame.fill", 0xef55},          // local_fire_department
    Entry{"moon.fill", 0xe51c},           // dark_mode
    Entry{"sun.max.fill", 0xe430},        // wb_sunny
    Entry{"cloud.fill", 0xe2bd},          // cloud
    Entry{"globe", 0xe80b},               // public
    Entry{"cart.fill", 0xe8cc},           // shopping_cart
    Entry{"banknote.fill", 0xef63},       // payments
    Entry{"gamecontroller.fill", 0xea28}, // sports_esports
    Entry{"music.note", 0xe405},          // music_note
    Entry{"camera.fill", 0xe412},         // photo_camera
    Entry{"paintbrush.fill", 0xe3ae},     // brush
    Entry{"terminal.fill", 0xeb8e},       // terminal
    Entry{"lock.fill", 0xe897},           // lock
    Entry{"shield.fill", 0xe9e0},         // shield
    Entry{"cube.fill", 0xe9fe},           // view_in_ar
    Entry{"gearshape.fill", 0xe8b8},      // settings
    Entry{"paperplane.fill", 0xe163},     // send
    // Buttons, labels and panes.
    Entry{"arrow.clockwise", 0xe5d5},                         // refresh
    Entry{"arrow.down.circle", 0xf181},                       // arrow_circle_down
    Entry{"arrow.down.circle.fill", 0xf181},                  // arrow_circle_down
    Entry{"arrow.down.doc", 0xe2c4},                          // file_download
    Entry{"arrow.triangle.2.circlepath", 0xe627},             // sync
    Entry{"arrow.uturn.backward", 0xe166},                    // undo
    Entry{"books.vertical", 0xe02f},                          // library_books
    Entry{"brain", 0xea4a},                                   // psychology
    Entry{"checkmark.circle.fill", 0xe86c},                   // check_circle
    Entry{"checkmark.shield", 0xe8e8},                        // verified_user
    Entry{"chevron.left.forwardslash.chevron.right", 0xe86f}, // code
    Entry{"chevron.right", 0xe5cc},                           // chevron_right
    Entry{"circle", 0xe836},                                  // radio_button_unchecked
    Entry{"circle.fill", 0xef4a},                             // circle
    Entry{"doc.text", 0xe873},                                // description
    Entry{"dock.arrow.down.rectangle", 0xe067},               // remove_from_queue
    Entry{"dock.arrow.up.rectangle", 0xe05c},                 // add_to_queue
    Entry{"dock.rectangle", 0xe069},                          // web_asset
    Entry{"exclamationmark.triangle.fill", 0xe002},           // warning
    Entry{"folder", 0xe2c7},                                  // folder
    Entry{"gearshape", 0xe8b8},                               // settings
    Entry{"hand.point.left", 0xe913},                         // touch_app
    Entry{"icloud", 0xe2bd},                                  // cloud
    Entry{"info.circle", 0xe88e},                             // info
    Entry{"macwindow", 0xf088},                               // window
    Entry{"minus.circle", 0xe15d},                            // remove_circle_outline
    Entry{"minus.circle.fill", 0xe15c},                       // remove_circle
    Entry{"network", 0xe894},                                 // language
    Entry{"paperplane", 0xe163},                              // send
    Entry{"person.2", 0xe7fb},                                // people
    Entry{"person.2.circle", 0xe939},                         // supervised_user_circle
    Entry{"person.crop.rectangle.stack", 0xe03f},             // recent_actors
    Entry{"play.fill", 0xe037},                               // play_arrow
    Entry{"plus", 0xe145},                                    // add
    Entry{"plus.square.on.square", 0xe02e},                   // library_add
    Entry{"power", 0xe8ac},                                   // power_settings_new
    Entry{"puzzlepiece.extension", 0xe87b},                   // extension
    Entry{"safari", 0xe87a},                                  // explore
    Entry{"server.rack", 0xe875},                             // dns
    Entry{"slash.circle", 0xe14b},                            // block
    Entry{"slider.horizontal.3", 0xe429},                     // tune
    Entry{"square.and.arrow.down", 0xe171},                   // save_alt
    Entry{"square.and.arrow.up", 0xe6b8},                     // ios_share
    Entry{"stop.fill", 0xe047},                               // stop
    Entry{"terminal", 0xeb8e},                                // terminal
    Entry{"trash", 0xe872},                                   // delete
    Entry{"trash.slash", 0xe92b},                             // delete_forever
    Entry{"xmark.circle.fill", 0xe5c9},                       // cancel
};

} // namespace

QString glyphFontFile() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString glyphFontFamily() {
    // Loaded as an application font so that drawing works without fontconfig knowing the font (offscreen, CI).
    static const QString family = [] {
        const QStringList families =
            QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(glyphFontFile()));
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

std::optional<char32_t> glyphFor(const QString& symbolName) {
    for (const Entry& entry : symbolTable)
        if (symbolName == QLatin1String(entry.symbol))
            return entry.codePoint;
    return std::nullopt;
}

QStringList knownSymbols() {
    QStringList names;
    for (const Entry& entry : symbolTable)
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

std::optional<QPainterPath> symbolOutline(const QString& symbolName, qreal pointSize) {
    // Material glyphs fill about five sixths of their em square: this pixel size makes them as large as symbols of
    // the point size.
    const qreal glyphPixelSize = pointSize * 1.2;
    const std::optional<char32_t> codePoint = glyphFor(symbolName);
    const QString family = glyphFontFamily();
    if (!codePoint || family.isEmpty() || glyphPixelSize <= 0)
        return std::nullopt;
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(glyphPixelSize))));
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != family || !raw.supportsCharacter(*codePoint))
        return std::nullopt;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&*codePoint, 1));
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return std::nullopt;
    const QPainterPath outline = raw.pathForGlyph(glyphs.first());
    if (outline.isEmpty())
        return std::nullopt;
    return outline;
}

} // namespace quorvel::symbols
