#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class ImportController;

// The main window's card offering the Claude data found on this machine as new profiles, by copy or in place. It
// shows itself while there is something to suggest and the user has not put it off.
class SuggestionCard final : public QWidget {
    Q_OBJECT

public:
    explicit SuggestionCard(ImportController& controller, QWidget* parent = nullptr);

private:
    void rebuildRows();

    ImportController& m_controller;
    QVBoxLayout* m_rows;
};

} // namespace quorvel
