#pragma once

#include "setup/mcp/mcp_editor.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class ExactTextEdit;
class SegmentedPicker;

// The form of the server in the MCP editor: name and type, what to start or where to connect, the rows of
// arguments, variables and headers, warnings, the raw JSON and when changes apply. It edits the editor's state only;
// nothing here writes a file.
class MCPEditorForm final : public QWidget {
    Q_OBJECT

public:
    explicit MCPEditorForm(MCPEditor& editor, QWidget* parent = nullptr);

    // Builds the form anew from the editor, as after loading another server.
    void rebuild();

private:
    struct ValueField {
        MCPEditor::RowList list;
        QUuid row;
        QPointer<QLineEdit> field;
    };

    QWidget* identitySection();
    QWidget* rowsSection(MCPEditor::RowList list, const QString& title, const QString& footer, QWidget* top);
    QWidget* rawSection();
    QWidget* keyValueRow(MCPEditor::RowList list, const MCPRow& row);
    void refresh();
    void refreshProblems();

    MCPEditor& m_editor;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<QLabel> m_nameProblem;
    QPointer<QWidget> m_problems;
    QPointer<QVBoxLayout> m_problemsLayout;
    QStringList m_shownProblems;
    QPointer<ExactTextEdit> m_raw;
    QPointer<QLabel> m_rawError;
    QList<QPointer<QCheckBox>> m_revealToggles;
    QList<ValueField> m_valueFields;
    bool m_rawExpanded = false;
};

} // namespace quorvel
