#pragma once

#include <QColor>
#include <QPalette>

// Colours of text that carries a meaning of its own (a warning, a state), kept readable on what it is drawn on.
namespace quorvel::text_colours {

// The orange of warnings: their symbols and the dot of unsaved changes, where a shape, not small text, carries it.
QColor warningOrange();

// The tint as small text on the background: itself when it reads there at 4.5:1, the floor for small text; else
// darkened (or, on a dark background, lightened) in small steps of lightness, so that it keeps its hue. A tint that
// is not opaque is taken as it comes out over the background; the result is opaque.
QColor readableOn(const QColor& tint, const QColor& background);

// The red of errors, refusals and destructive actions: their symbols, where a shape carries it.
QColor errorRed();

// Small text in the tint for a widget of the palette, in the tint's hue: readable on the window's colour, on the
// panels a style draws over the window, on the base colour of fields and lists, and on buttons, so that it reads
// wherever in the widget it stands, the title of a button included.
QColor readableText(const QColor& tint, const QPalette& palette);

// Error text, and the title of a destructive button, for a widget of the palette: the error red, made readable.
QColor errorText(const QPalette& palette);

// Warning text for a widget of the palette: the warning orange, readable on the window's colour, on the base colour
// of fields and lists, and on the panels a style draws over the window, so that it reads wherever in it it stands.
QColor warningText(const QPalette& palette);

} // namespace quorvel::text_colours
