#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quorvel {

class EditProfileModel;

// The "Rename & Icon" sheet: edits a draft of the profile's name and looks and writes it on Save, the default
// button; Escape cancels.
class EditProfileSheet final : public QDialog {
    Q_OBJECT

public:
    explicit EditProfileSheet(EditProfileModel& model, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    EditProfileModel& m_model;
    QLabel* m_runningNote;
    QPushButton* m_save;
};

} // namespace quorvel
