#include "app/startup/update_notices.h"

#include "services/updates/update_manager.h"
#include "ui/style/plain_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

using namespace Qt::StringLiterals;

UpdateNotices::UpdateNotices(UpdateManager& updates, Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    connect(&updates, &UpdateManager::installStatusChanged, this, [this, &updates] {
        // Cleared when the install ends, which installEnded reports.
        if (!updates.installStatus().isEmpty())
            showProgress(updates.installStatus());
    });
    connect(&updates, &UpdateManager::installEnded, this, [this](const QString& message) { showOutcome(message); });
}

UpdateNotices::~UpdateNotices() {
    delete m_window;
}

void UpdateNotices::showProgress(const QString& text) {
    m_installRuns = true;
    if (m_window && m_window->isVisible()) {
        // Several steps a second while downloading: raising the window at each would pull it over the user's work.
        setText(text);
        return;
    }
    if (m_services.mainWindowOpen()) {
        m_services.setNotice(text);
        return;
    }
    if (m_closedDuringInstall)
        return;
    makeWindow();
    setText(text);
    m_window->show();
    m_window->raise();
}

void UpdateNotices::showOutcome(const QString& text) {
    m_installRuns = false;
    m_closedDuringInstall = false;
    if (!(m_window && m_window->isVisible()) && m_services.mainWindowOpen()) {
        m_services.setNotice(text);
        return;
    }
    makeWindow();
    setText(text);
    m_window->show();
    m_window->raise();
}

void UpdateNotices::makeWindow() {
    if (m_window)
        return;
    m_window = new QDialog();
    m_window->setObjectName(u"updateNoticeWindow"_s);
    m_window->setWindowTitle(u"Quorvel Update"_s);
    auto* layout = new QVBoxLayout(m_window);
    m_text = plainLabel(QString(), m_window);
    m_text->setObjectName(u"updateNoticeText"_s);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(360);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_window);
    connect(buttons, &QDialogButtonBox::rejected, m_window, &QDialog::reject);
    layout->addWidget(buttons);
    // However the user closes it (the button, Escape, the title bar), the rest of the progress leaves it closed.
    connect(m_window, &QDialog::finished, this, [this] { m_closedDuringInstall = m_installRuns; });
}

void UpdateNotices::setText(const QString& text) {
    m_text->setText(text);
    if (!m_window->isVisible()) {
        m_window->adjustSize();
        return;
    }
    // On screen it only grows, when a longer text (such as the reason after the progress) needs more lines than it
    // has: the steps of a download leave it where and as it is.
    const int needed = m_window->heightForWidth(m_window->width());
    if (needed > m_window->height())
        m_window->resize(m_window->width(), needed);
}

} // namespace quorvel
