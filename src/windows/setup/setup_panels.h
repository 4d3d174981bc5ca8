#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

// The panels the setup panes show to pick files and to ask for a name. The app shows dialogs; tests answer from a
// script, so no nested event loop runs in them.
class SetupPanels {
public:
    SetupPanels() = default;
    virtual ~SetupPanels() = default;
    SetupPanels(const SetupPanels&) = delete;
    SetupPanels& operator=(const SetupPanels&) = delete;

    // Markdown files to import; empty when cancelled.
    virtual QStringList chooseMarkdownFiles(QWidget* parent) = 0;
    // Where to export a Markdown file, the name field holding suggestedName; none when cancelled.
    virtual std::optional<QString> chooseMarkdownSaveLocation(QWidget* parent, const QString& suggestedName) = 0;
    // One line of text, asked with the title, the field's label and the Create button; none when cancelled.
    virtual std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label) = 0;
};

// File dialogs and an input dialog, modal to the parent's window.
std::unique_ptr<SetupPanels> createDialogPanels();

} // namespace quorvel
