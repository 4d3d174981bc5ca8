#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

class DraftEditor;
class NewProfileModel;

// The sheet that creates a new, empty profile. Create is the default button; Escape cancels.
class NewProfileSheet final : public QDialog {
    Q_OBJECT

public:
    explicit NewProfileSheet(NewProfileModel& model, QWidget* parent = nullptr);

    QPushButton* createButton() const { return m_create; }

private:
    void follow();
    void create();

    NewProfileModel& m_model;
    // Built first, so that the keys move through the sheet from the top: the draft's fields, where to start from,
    // the copy options, then the buttons.
    DraftEditor* m_editor;
    QComboBox* m_startFrom;
    QWidget* m_copyOptions;
    QCheckBox* m_copyPlugins;
    QCheckBox* m_copyExtensions;
    QLabel* m_error;
    QPushButton* m_create;
};

} // namespace quorvel
