/*
 * Puts the setup panes' questions to the user through Qt's file dialogs and an input dialog, each
 * of which blocks its caller until it is closed.
 */
#include "windows/setup/setup_panels.h"

#include <QFileDialog>
#include <QInputDialog>

namespace quorvel {
namespace {

// Both spellings are listed because name filters can be case-sensitive.
const QString markdownFilter = QStringLiteral("Markdown (*.md *.MD)");

class DialogPanels final : public SetupPanels {
public:
    QStringList chooseMarkdownFiles(QWidget* parent) override {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), markdownFilter);
    }

    std::optional<QString> chooseMarkdownSaveLocation(QWidget* parent, const QString& suggestedName) override {
        const QString path = QFileDialog::getSaveFileName(parent, QString(), suggestedName, markdownFilter);
        // An empty path is how Qt reports a cancelled dialog; it becomes nullopt here.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

    // Uses a dialog object because the static QInputDialog::getText has no way to set the button
    // texts. The text is returned as typed, so an accepted answer can be empty or hold only
    // spaces, and the caller must check it.
    std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(label);
        dialog.setOkButtonText(QStringLiteral("Create"));
        dialog.setCancelButtonText(QStringLiteral("Cancel"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
};

} // namespace

std::unique_ptr<SetupPanels> createDialogPanels() {
    return std::make_unique<DialogPanels>();
}

} // namespace quorvel
