#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace quorvel::testsupport {

// A text that reads as markup to a widget left to guess its format: a bold tag, then an image of a real PNG file,
// which a label taking the text for rich text would load from disk and draw. The image is written into the folder.
QString markupSample(const QString& folder);

// The characters a widget of that text format shows for the text: rich text shows those of the document it makes.
QString shownText(const QString& text, Qt::TextFormat format);

// Fails the running test for every place under the widget whose text holds markup of the sample ("<b>", "<img") but
// would not show it as those characters: a label's text, the tooltip of a widget, of a list item or of an action in a
// menu that shows tooltips. Menus are filled first, as they are when they open. Returns how many places (those, window
// titles, button and menu texts, list items) show the whole sample as it is.
int expectShownAsText(QWidget& root, const QString& sample);

} // namespace quorvel::testsupport
