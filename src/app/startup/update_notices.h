#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;

namespace quorvel {

class UpdateManager;

// Shows the user what becomes of an update they agreed to, wherever they are: how far the download and install have
// got, then that the new version is in place or why it is not. While the main window is open that goes to its
// notice; otherwise a small window of its own shows it and stays until the user closes it, and once shown it keeps
// the rest of that install's story. The window comes up once for the progress, which then only changes its text:
// closed by the user, it stays closed until the outcome, which shows it again.
class UpdateNotices final : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::function<bool()> mainWindowOpen;
        // The main window's notice line.
        std::function<void(const QString& text)> setNotice;
    };

    UpdateNotices(UpdateManager& updates, Services services, QObject* parent = nullptr);
    ~UpdateNotices() override;

    // The window of its own; null until first needed.
    QDialog* window() const { return m_window; }

private:
    void showProgress(const QString& text);
    void showOutcome(const QString& text);
    void makeWindow();
    void setText(const QString& text);

    Services m_services;
    QPointer<QDialog> m_window;
    QLabel* m_text = nullptr;
    // An install the user agreed to runs: its progress has come, its outcome not yet.
    bool m_installRuns = false;
    // The user closed the window while that install ran.
    bool m_closedDuringInstall = false;
};

} // namespace quorvel
