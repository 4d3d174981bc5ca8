#include "app/startup/update_notices.h"

#include "services/updates/update_manager.h"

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
            show(updates.installStatus());
    });
    connect(&updates, &UpdateManager::installEnded, this, [this](const QString& message) { show(message); });
}

UpdateNotices::~UpdateNotices() {
    delete m_window;
}

void UpdateNotices::show(const QString& text) {
    if (!(m_window && m_window->isVisible()) && m_services.mainWindowOpen()) {
        m_services.setNotice(text);
        return;
    }
    if (!m_window) {
        m_window = new QDialog();
        m_window->setObjectName(u"updateNoticeWindow"_s);
        m_window->setWindowTitle(u"Quorvel Update"_s);
        auto* layout = new QVBoxLayout(m_window);
        m_text = new QLabel(m_window);
        m_text->setObjectName(u"updateNoticeText"_s);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_text->setMinimumWidth(360);
        layout->addWidget(m_text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_window);
        connect(buttons, &QDialogButtonBox::rejected, m_window, &QDialog::hide);
        layout->addWidget(buttons);
    }
    m_text->setText(text);
    // A longer text, such as the reason after the progress, needs more lines than the window had.
    m_window->adjustSize();
    m_window->show();
    m_window->raise();
}

} // namespace quorvel
