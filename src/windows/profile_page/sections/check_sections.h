#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace quorvel {

class ProfilePageModel;

// "Usage (logged by Claude Code)": a busy bar while the logs are read, then the counts of today and the week.
class UsageSection final : public QWidget {
    Q_OBJECT

public:
    UsageSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    QProgressBar* m_busy;
    QWidget* m_today;
    QLabel* m_todayText;
    QWidget* m_week;
    QLabel* m_weekText;
};

// "Isolation check": the button and the lines of the last check.
class IsolationSection final : public QWidget {
    Q_OBJECT

public:
    IsolationSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    QVBoxLayout* m_lines;
    // The ids of the lines shown; a new check replaces them all.
    QList<QUuid> m_shown;
    QList<QWidget*> m_lineWidgets;
};

} // namespace quorvel
