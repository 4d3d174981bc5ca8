/*
 * Builds three widgets of the profile page that show the profile's state and start its actions:
 * the update banner, the header and the Manage section. Each is laid out once in its constructor,
 * with its buttons connected to the model, and brought up to date by refresh(), which only reads
 * the model. A click runs to the model, and what it changed shows here at the next refresh(). The
 * header also keeps the button list it last showed: that list decides whether the buttons need
 * work and what a click on one means.
 */
#include "windows/profile_page/sections/header_sections.h"

#include "ui/badge/profile_badge.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/elided_label.h"
#include "ui/style/menu_bar_style.h"
#include "ui/style/text_colours.h"
#include "ui/style/window_style.h"
#include "windows/profile_page/profile_page_model.h"
#include "windows/profile_page/sections/page_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {
namespace {

constexpr int badgeSize = 64;

// The object name follows the action, not the slot, so the first button changes its name between
// "openButton" and "bringToFrontButton" along with its meaning.
QString buttonName(HeaderAction action) {
    switch (action) {
    case HeaderAction::bringToFront:
        return QStringLiteral("bringToFrontButton");
    case HeaderAction::quit:
        return QStringLiteral("quitButton");
    case HeaderAction::open:
        return QStringLiteral("openButton");
    case HeaderAction::openInTerminal:
        return QStringLiteral("terminalButton");
    }
    // The switch has no default label, so the compiler can warn when an action is added to the
    // enumeration but not here.
    return {};
}

// The header's three buttons, in their order: open or bring to front, quit, and the terminal.
constexpr int buttonSlots = 3;

// Open and bring to front share slot 0, so a list should hold only one of them: specFor would find
// the first and pass over the other.
int slotOf(HeaderAction action) {
    switch (action) {
    case HeaderAction::open:
    case HeaderAction::bringToFront:
        return 0;
    case HeaderAction::quit:
        return 1;
    case HeaderAction::openInTerminal:
        return 2;
    }
    return 0;
}

// Matches by action, not by position in the list. With quit and openInTerminal alone, slot 0 gives
// nothing, slot 1 quit and slot 2 the terminal, so each button keeps its place. The result is a
// copy and stays valid when the list it came from is replaced.
std::optional<HeaderButton> specFor(const QList<HeaderButton>& specs, qsizetype slot) {
    for (const HeaderButton& spec : specs) {
        if (slotOf(spec.action) == slot)
            return spec;
    }
    return std::nullopt;
}

} // namespace

VersionBanner::VersionBanner(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("versionBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon(QStringLiteral("arrow.triangle.2.circlepath"), 16, palette().color(QPalette::WindowText))
                        .pixmap(16, 16));
    layout->addWidget(icon);
    layout->addWidget(
        new QLabel(QStringLiteral("Claude was updated. This profile is still on the older version."), this));
    layout->addStretch(1);
    QPushButton* restart = page_form::symbolButton(QStringLiteral("Restart to Update"), {},
                                                   QStringLiteral("restartToUpdateButton"), this, true);
    layout->addWidget(restart);
    connect(restart, &QPushButton::clicked, &m_model, &ProfilePageModel::restart);
}

// The banner is the part that goes, so its parent takes the focus. The parent is dereferenced
// here, which means a banner built without one must not be refreshed.
void VersionBanner::refresh() {
    page_form::setVisibleKeepingFocus(*this, m_model.isOutdated(), *parentWidget());
}

PageHeader::PageHeader(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("pageHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    BadgeLook look;
    look.size = badgeSize;
    m_badge = new ProfileBadge(look, this);
    m_badge->setObjectName(QStringLiteral("headerBadge"));
    top->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // A long name ends in "…" rather than widening the page past its column and under the scroll bar.
    m_name = new ElidedLabel(this);
    m_name->setFont(window_style::title(font()));
    m_name->setObjectName(QStringLiteral("headerName"));
    column->addWidget(m_name);
    m_email = window_style::makeLabel({}, window_style::callout(font()), window_style::Tone::secondary, this);
    m_email->setObjectName(QStringLiteral("headerEmail"));
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_email);
    auto* status = new QHBoxLayout;
    status->setSpacing(4);
    m_statusDot = new QLabel(this);
    m_status = window_style::makeLabel({}, window_style::callout(font()), window_style::Tone::primary, this);
    m_status->setObjectName(QStringLiteral("headerStatus"));
    status->addWidget(m_statusDot);
    status->addWidget(m_status);
    status->addStretch(1);
    column->addLayout(status);
    top->addLayout(column, 1);
    layout->addLayout(top);

    m_buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The index is the slot that slotOf gives, and m_buttons keeps the same order. The buttons
    // start blank and hidden, and get their name, title and symbol from the first refresh() that
    // has a spec for them.
    for (int at = 0; at < buttonSlots; ++at) {
        QPushButton* button = page_form::symbolButton({}, {}, {}, m_buttonRow);
        button->setMinimumHeight(30);
        button->hide();
        // Captures the slot instead of an action and looks the action up at the time of the click,
        // so one connection serves a button that opens the profile now and brings it to the front
        // later.
        connect(button, &QPushButton::clicked, &m_model, [this, at] {
            if (const std::optional<HeaderButton> spec = specFor(m_shown, at))
                m_model.trigger(spec->action);
        });
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    buttons->addStretch(1);
    layout->addWidget(m_buttonRow);
}

// Without a profile the header keeps what it last showed. The running state is read once, so that
// the badge, the dot and the status text agree.
void PageHeader::refresh() {
    const std::optional<Profile> profile = m_model.profile();
    if (!profile)
        return;
    const bool running = m_model.isRunning();
    m_badge->setLook(BadgeLook::of(*profile, badgeSize, running));
    m_name->setFullText(profile->name);
    const std::optional<QString> email = m_model.email();
    m_email->setText(email.value_or(QString()));
    m_email->setVisible(email.has_value());

    const QColor statusColor = running ? menu_bar_style::runningGreen() : window_style::secondary(palette());
    m_statusDot->setPixmap(
        symbolIcon(running ? QStringLiteral("circle.fill") : QStringLiteral("circle"), 10, statusColor).pixmap(10, 10));
    m_status->setText(running ? QStringLiteral("Running") : QStringLiteral("Not running"));
    QPalette statusPalette = m_status->palette();
    // The symbol keeps the plain colour; the text, small, is made to read at 4.5:1.
    statusPalette.setColor(QPalette::WindowText, text_colours::readableText(statusColor, palette()));
    m_status->setPalette(statusPalette);

    const QList<HeaderButton> specs = m_model.headerButtons();
    // Most refreshes change something else and stop here, leaving the buttons and the focus alone.
    // An empty list before the first one also matches, as the buttons are still hidden then.
    if (specs == m_shown)
        return;
    m_shown = specs;
    // The buttons are kept and changed in place, so they hold their place in the tab chain and a click that changed
    // the state leaves the keyboard on the header. A focused button that goes away or is disabled would pass the focus
    // down the chain, into a field where the next key typed would change the profile: it goes to the button now in
    // its place, or to the header while that one cannot take it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    // Read before the focus is moved below. It is null when the focus is on something other than a
    // button, such as the selectable address or the header itself.
    QPushButton* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    for (qsizetype at = 0; at < m_buttons.size(); ++at) {
        QPushButton* button = m_buttons[at];
        const std::optional<HeaderButton> spec = specFor(specs, at);
        // A slot without a spec is only hidden; it keeps its old title and name until it is used
        // again.
        button->setVisible(spec.has_value());
        if (!spec)
            continue;
        button->setObjectName(buttonName(spec->action));
        button->setText(spec->title);
        button->setEnabled(spec->enabled);
        // The title and the palette are set before the symbol, because setButtonSymbol reads both:
        // the title decides the icon's width, the palette its colour.
        page_form::setProminent(*button, spec->prominent);
        page_form::setButtonSymbol(*button, spec->symbol);
    }
    if (!hadFocus)
        return;
    // A button that is still usable gets the focus back. If quit had it and is now hidden, the
    // first button takes it; if that one is disabled, the focus stays on the header. As
    // isAncestorOf counts the header as well, a later change of the buttons hands the focus on
    // from there.
    QPushButton* takes = focused && focused->isVisible() && focused->isEnabled() ? focused : m_buttons.constFirst();
    if (takes->isVisible() && takes->isEnabled())
        takes->setFocus(Qt::OtherFocusReason);
}

ManageSection::ManageSection(ProfilePageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("manageSection"));
    QVBoxLayout* content = page_form::section(*this, QStringLiteral("Manage"));

    // The button starts as a child of the section, and adding it to the layout makes the section's
    // box its parent.
    const auto add = [&](const QString& title, const QString& name) {
        QPushButton* button = page_form::symbolButton(title, {}, name, this);
        content->addWidget(button, 0, Qt::AlignLeft);
        return button;
    };
    QPushButton* showDesktop =
        add(QStringLiteral("Show Desktop Data in Finder"), QStringLiteral("showDesktopDataButton"));
    QPushButton* showCode =
        add(QStringLiteral("Show Claude Code Data in Finder"), QStringLiteral("showCodeDataButton"));
    m_forceQuit = add(QStringLiteral("Force Quit"), QStringLiteral("forceQuitButton"));
    page_form::setDestructive(*m_forceQuit);
    QPushButton* remove = add(QStringLiteral("Remove Profile…"), QStringLiteral("removeProfileButton"));
    page_form::setDestructive(*remove);

    connect(showDesktop, &QPushButton::clicked, &m_model, &ProfilePageModel::revealDesktopData);
    connect(showCode, &QPushButton::clicked, &m_model, &ProfilePageModel::revealCodeData);
    connect(m_forceQuit, &QPushButton::clicked, &m_model, &ProfilePageModel::forceQuit);
    connect(remove, &QPushButton::clicked, &m_model, &ProfilePageModel::requestRemove);
}

// The section is the keeper because it stays visible when the button in it goes.
void ManageSection::refresh() {
    page_form::setVisibleKeepingFocus(*m_forceQuit, m_model.showsForceQuit(), *this);
}

} // namespace quorvel
