/*
 * Checks that symbol names lead to something that can be drawn: badge symbols must map to a code
 * point, and the code point of each known symbol must have a visible shape in the icon font.
 */
#include "platform/symbol_glyphs.h"
#include "profiles/profile.h"

#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(SymbolGlyphs, EveryBadgeSymbolHasAGlyph) {
    for (const QString& symbol : Profile::symbols()) {
        // An empty name is skipped because it has no glyph, as asserted after the loop.
        if (!symbol.isEmpty()) {
            EXPECT_TRUE(symbols::glyphFor(symbol)) << symbol.toStdString();
        }
    }
    EXPECT_FALSE(symbols::glyphFor(QString()));
    EXPECT_FALSE(symbols::glyphFor(QStringLiteral("no.such.symbol")));
}

TEST(SymbolGlyphs, EveryGlyphIsInTheFont) {
    ASSERT_EQ(symbols::glyphFontFamily(), QStringLiteral("Material Icons"));
    // Read from the file itself, so no other font can stand in for a missing glyph.
    const QRawFont font(symbols::glyphFontFile(), 48);
    ASSERT_TRUE(font.isValid());
    for (const QString& symbol : symbols::knownSymbols()) {
        const char32_t codePoint = symbols::glyphFor(symbol).value();
        EXPECT_TRUE(font.supportsCharacter(codePoint)) << symbol.toStdString();
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
        // Guards the first() call below, which needs a non-empty list.
        ASSERT_EQ(glyphs.size(), 1) << symbol.toStdString();
        // A font can map a character to a blank glyph, so the outline is checked too.
        EXPECT_FALSE(font.pathForGlyph(glyphs.first()).isEmpty()) << symbol.toStdString();
    }
}

} // namespace
