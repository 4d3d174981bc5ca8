#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class ProfilePageModel;

// "Environment": one row per variable, kept by the variable's id, so that a row being typed in stays the same
// widget and keeps its cursor while the store saves every keystroke.
class EnvironmentSection final : public QWidget {
    Q_OBJECT

public:
    EnvironmentSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    struct Row {
        QUuid id;
        QWidget* widget;
        QLineEdit* key;
        QLineEdit* value;
        QToolButton* remove;
    };
    Row makeRow(const QUuid& id);
    // Where the focus goes from a row that is gone: never into a field, where the next key would change a variable.
    void keepFocusFrom(const QList<Row>& before, const QList<Row>& kept);

    ProfilePageModel& m_model;
    QVBoxLayout* m_rows;
    QPushButton* m_add;
    QList<Row> m_shown;
};

} // namespace quorvel
