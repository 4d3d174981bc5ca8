#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorvel {

// The final confirmation before a folder is deleted for good: it names the folder and enables "Delete Permanently"
// only while the confirmation word is typed exactly. Return never deletes; Escape cancels.
class DeleteSourceSheet final : public QDialog {
    Q_OBJECT

public:
    DeleteSourceSheet(const QString& path, QWidget* parent = nullptr);

    // The folder the sheet was opened for, as stored.
    QString path() const { return m_path; }

signals:
    void deleteConfirmed(const QString& path);

private:
    QString m_path;
    QLineEdit* m_field = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace quorvel
