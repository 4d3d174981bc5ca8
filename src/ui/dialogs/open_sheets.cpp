/*
 * Goes through the application's top-level widgets and rejects the visible window-modal dialogs
 * that have a parent, so each ends with a rejected result.
 */
#include "ui/dialogs/open_sheets.h"

#include <QApplication>
#include <QDialog>

namespace quorvel {

void endOpenSheets() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->parentWidget() && dialog->windowModality() == Qt::WindowModal)
            dialog->reject();
    }
}

} // namespace quorvel
