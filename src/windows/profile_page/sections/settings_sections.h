#pragma once

#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

class ColorPicker9;
class ElidedLabel;
class ProfilePageModel;
class SymbolPicker;

// "Appearance": the name, the Dock icon style and, for the badge, its colour and symbol.
class AppearanceSection final : public QWidget {
    Q_OBJECT

public:
    AppearanceSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    QLineEdit* m_name;
    QButtonGroup* m_style;
    QWidget* m_colorRow;
    ColorPicker9* m_color;
    QWidget* m_symbolRow;
    SymbolPicker* m_symbol;
    QLabel* m_caption;
    QWidget* m_runningHint;
};

// "Isolation — private to this profile": the two data folders with their sizes. A path too long for the page is
// shortened in the middle, whole in its tooltip.
class FoldersSection final : public QWidget {
    Q_OBJECT

public:
    FoldersSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

    // "…" while measuring, else the size as the file manager writes it.
    static QString sizeText(const std::optional<qint64>& bytes);

private:
    struct Row {
        QLabel* size;
        ElidedLabel* path;
    };
    Row addRow(const QString& title, const QString& caption, const QString& name);

    ProfilePageModel& m_model;
    QWidget* m_content = nullptr;
    Row m_desktop;
    Row m_code;
};

// "Behavior": opening at start and the notes.
class BehaviorSection final : public QWidget {
    Q_OBJECT

public:
    BehaviorSection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    void fitNotes();

    ProfilePageModel& m_model;
    QCheckBox* m_openAtStart;
    QPlainTextEdit* m_notes;
};

// "Git identity": the name and address commits made in the profile use.
class GitIdentitySection final : public QWidget {
    Q_OBJECT

public:
    GitIdentitySection(ProfilePageModel& model, QWidget* parent);
    void refresh();

private:
    ProfilePageModel& m_model;
    QLineEdit* m_name;
    QLineEdit* m_email;
};

} // namespace quorvel
