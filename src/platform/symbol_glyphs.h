#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <optional>

// The symbol images named in the app (badges, buttons, the menu bar) drawn as glyphs of the Material Icons font,
// which ships with the app's dependencies.
namespace quorvel::symbols {

// The font file the glyphs come from.
QString glyphFontFile();

// The family name under which the glyph font is loaded into the application's font database (loaded on first use;
// needs a QGuiApplication). Empty when the font cannot be loaded.
QString glyphFontFamily();

// The glyph's code point in the glyph font; none for a name without a glyph.
std::optional<char32_t> glyphFor(const QString& symbolName);

// Every symbol name that has a glyph.
QStringList knownSymbols();

// The symbol's glyph as an outline at the origin, as large as the symbol drawn in a font of pointSize; none for a
// name without a glyph or when the glyph font cannot be loaded.
std::optional<QPainterPath> symbolOutline(const QString& symbolName, qreal pointSize);

} // namespace quorvel::symbols
