/*
 * Switches one window between a profile's setup sheet and a "not found" label. Construction builds
 * the label, subscribes to the store and calls refresh; from then on each profilesChanged runs
 * refresh again, which looks the profile up by id and creates, updates or removes the sheet to
 * match.
 */
#include "windows/setup/setup_window.h"

#include "profiles/profile_store.h"
#include "platform/one_line.h"
#include "windows/setup/pane_parts.h"
#include "windows/setup/setup_sheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

SetupWindow::SetupWindow(std::optional<QUuid> id, const SetupServices& services, QWidget* parent)
    : QWidget(parent), m_id(id), m_services(services) {
    build();
}

SetupWindow::~SetupWindow() = default;

SetupSheet* SetupWindow::sheet() const {
    return m_sheet;
}

// Runs once, from the constructor. The label has to exist before refresh, which shows or hides it.
void SetupWindow::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notFound = new QLabel(QStringLiteral("Profile not found"), this);
    m_notFound->setObjectName(QStringLiteral("notFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setMinimumSize(400, 200);
    QPalette palette = m_notFound->palette();
    palette.setColor(QPalette::WindowText, setupui::secondaryColor(*m_notFound));
    m_notFound->setPalette(palette);
    layout->addWidget(m_notFound);
    connect(&m_services.store, &ProfileStore::profilesChanged, this, &SetupWindow::refresh);
    refresh();
}

void SetupWindow::refresh() {
    // Without an id the store is not asked, and the window stays on "not found".
    const std::optional<Profile> profile = m_id ? m_services.store.profile(*m_id) : std::nullopt;
    if (!profile) {
        if (m_sheet) {
            m_sheet->hide();
            m_sheet->deleteLater();
            // The sheet lives on until the event loop deletes it, and the QPointer would point to
            // it until then. Clearing it now makes sheet() return null at once, and a profile that
            // comes back gets a new sheet.
            m_sheet = nullptr;
        }
        m_notFound->show();
        setWindowTitle(QStringLiteral("Claude setup"));
        return;
    }
    if (m_sheet) {
        m_sheet->setProfile(*profile);
    } else {
        m_sheet = new SetupSheet(*profile, m_services, this);
        // Closes the top-level window, which need not be this widget.
        connect(m_sheet, &SetupSheet::doneRequested, this, [this] { window()->close(); });
        layout()->addWidget(m_sheet);
        m_sheet->show();
    }
    m_notFound->hide();
    // The name is reduced to one line because a title has no room for line breaks.
    setWindowTitle(QStringLiteral("Claude setup · ") + oneLine(profile->name));
}

} // namespace quorvel
