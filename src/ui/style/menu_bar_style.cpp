/*
 * Fits the running green to the palette's window colour through the shared readability helper.
 */
#include "ui/style/menu_bar_style.h"

#include "ui/style/text_colours.h"

namespace quorvel::menu_bar_style {

QColor runningText(const QPalette& palette) {
    return text_colours::readableOn(runningGreen(), palette.color(QPalette::Window));
}

} // namespace quorvel::menu_bar_style
