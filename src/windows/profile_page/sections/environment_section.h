#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QLineEdit;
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
    };
    Row makeRow(const QUuid& id);

    ProfilePageModel& m_model;
    QVBoxLayout* m_rows;
    QList<Row> m_shown;
};

} // namespace quorvel
