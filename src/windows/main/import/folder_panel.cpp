/*
 * Wraps Qt's directory dialog as the import flow's callback; the QPointer turns null if the window
 * is destroyed, and Qt's empty result on cancel becomes nullopt.
 */
#include "windows/main/import/folder_panel.h"

#include <QFileDialog>
#include <QPointer>

namespace quorvel {

ImportController::FolderPanel folderPanel(QWidget* parent) {
    return [window = QPointer<QWidget>(parent)](const QString& directory,
                                                const QString& message) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(window, message, directory);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
}

} // namespace quorvel
