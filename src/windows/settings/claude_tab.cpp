/*
 * Builds a settings tab that compares the installed Claude with the tested version, switches the
 * routing of sign-in links and offers a line for the shell. The constructor lays out the sections
 * and connects their controls, then calls refresh(), which reads the changing values from the
 * services and puts them into the widgets. Ticking the switch or copying the line ends in
 * refresh() too, so what is shown comes from one place.
 */
#include "windows/settings/claude_tab.h"

#include "profiles/app_settings.h"
#include "runtime/claude/claude_locator.h"
#include "runtime/claude/compat.h"
#include "ui/badge/symbol_image.h"
#include "ui/style/elided_label.h"
#include "ui/style/text_colours.h"
#include "ui/style/wrapping_label.h"
#include "windows/settings/compat_note.h"
#include "windows/settings/settings_form.h"
#include "windows/settings/shell_line.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

// The services are kept by reference and used by later clicks, so they must outlive the tab.
ClaudeTab::ClaudeTab(const SettingsServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(14);

    const settings_form::Section updates = settings_form::makeSection(
        QStringLiteral("claudeUpdatesSection"), QStringLiteral("Updates"),
        QStringLiteral("Quorvel has been tested with Claude up to ") + Compat::testedVersion +
            QStringLiteral(". A newer Claude can break multi-profile features until a Quorvel update is released: "
                           "update at your own risk, or wait for Quorvel's update. Install a new Claude into "
                           "/Applications and Quorvel refreshes every closed profile within a minute; open ones update "
                           "when restarted. Profile data is never touched."),
        this);
    auto* installedRow = new QHBoxLayout();
    installedRow->addWidget(new QLabel(QStringLiteral("Installed Claude"), updates.box));
    installedRow->addStretch();
    m_installed = new ElidedLabel(updates.box, Qt::ElideMiddle);
    m_installed->setObjectName(QStringLiteral("installedClaude"));
    QPalette secondary = m_installed->palette();
    secondary.setColor(QPalette::WindowText, settings_form::secondaryColor(m_installed));
    m_installed->setPalette(secondary);
    m_installed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    installedRow->addWidget(m_installed);
    updates.rows->addLayout(installedRow);

    // Symbol and text sit in a widget of their own so that refresh() can show or hide the whole
    // note in one call.
    m_note = new QWidget(updates.box);
    m_note->setObjectName(QStringLiteral("compatNote"));
    auto* noteRow = new QHBoxLayout(m_note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    m_noteSymbol = new QLabel(m_note);
    m_noteSymbol->setObjectName(QStringLiteral("compatNoteSymbol"));
    // The text may wrap over several lines; aligning to the top keeps the symbol beside the first
    // of them.
    noteRow->addWidget(m_noteSymbol, 0, Qt::AlignTop);
    m_noteText = new WrappingLabel(m_note);
    m_noteText->setObjectName(QStringLiteral("compatNoteText"));
    // The warning colour is worked out from the label's own palette and stored back in it.
    // refresh() reads it from there to draw the symbol in the same colour.
    QPalette orange = m_noteText->palette();
    orange.setColor(QPalette::WindowText, text_colours::warningText(orange));
    m_noteText->setPalette(orange);
    QFont callout = m_noteText->font();
    callout.setPointSizeF(callout.pointSizeF() * 0.95);
    m_noteText->setFont(callout);
    noteRow->addWidget(m_noteText, 1);
    updates.rows->addWidget(m_note);

    auto* download = new QPushButton(QStringLiteral("Get the Latest Claude…"), updates.box);
    download->setObjectName(QStringLiteral("getLatestClaude"));
    updates.rows->addWidget(download, 0, Qt::AlignLeft);
    connect(download, &QPushButton::clicked, this,
            [this] { m_services.openURL(QUrl(QString::fromLatin1(claudeDownloadURL))); });
    layout->addWidget(updates.widget);

    const settings_form::Section signIn = settings_form::makeSection(
        QStringLiteral("signInSection"), QStringLiteral("Sign-in"),
        QStringLiteral("Google/SSO sign-in returns through a claude:// link that macOS hands to one arbitrary Claude. "
                       "With this on, Quorvel forwards it to the profile you were last using. macOS will ask you to "
                       "confirm."),
        this);
    m_signInLinks = new QCheckBox(QStringLiteral("Send sign-in links to the right profile"), signIn.box);
    m_signInLinks->setObjectName(QStringLiteral("routeSignInLinks"));
    signIn.rows->addWidget(m_signInLinks);
    // clicked is emitted for the user's clicks but not for setChecked(), so the refresh() at the
    // end cannot set off the setter again. It puts the box back to what the settings report,
    // whatever the click made of it.
    connect(m_signInLinks, &QCheckBox::clicked, this, [this](bool on) {
        m_services.setRouteSignInLinks(on);
        refresh();
    });
    layout->addWidget(signIn.widget);

    const settings_form::Section shell = settings_form::makeSection(
        QStringLiteral("shellSection"), QStringLiteral("Shell commands"),
        QStringLiteral("Add this line to ~/.zshrc to get claude-<profile> commands in any terminal."), this);
    auto* shellRow = new QHBoxLayout();
    m_shellLine = new QLabel(shell.box);
    m_shellLine->setObjectName(QStringLiteral("shellLine"));
    // Plain text keeps QLabel from taking characters in the folder paths for markup.
    m_shellLine->setTextFormat(Qt::PlainText);
    m_shellLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The family comes from the system's fixed-width font but the size from the label's normal
    // font, so the line scales with the text around it: 13 points become 10.4.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(m_shellLine->font().pointSizeF() * 0.8);
    m_shellLine->setFont(mono);
    m_shellLine->setWordWrap(true);
    shellRow->addWidget(m_shellLine, 1, Qt::AlignVCenter);
    // Created without a text; refresh() writes it, as the wording depends on m_copied.
    m_copy = new QPushButton(shell.box);
    m_copy->setObjectName(QStringLiteral("copyShellLine"));
    shellRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    shell.rows->addLayout(shellRow);
    connect(m_copy, &QPushButton::clicked, this, &ClaudeTab::copyShellLine);
    layout->addWidget(shell.widget);
    layout->addStretch();
    // This has to come last, because refresh() uses widgets from all three sections without
    // checking them for null.
    refresh();
}

void ClaudeTab::refresh() {
    // With no Claude to display, the row stays and reads "Not found", while the note below is
    // hidden, because compatNote() gives nothing without a version.
    m_installed->setFullText(m_services.installedDisplay().value_or(QStringLiteral("Not found")));
    if (const std::optional<CompatNote> note = compatNote(m_services.installedVersion())) {
        // The image is drawn for the tab's current pixel ratio, so it stays sharp on a
        // high-density screen; a later refresh() draws it anew.
        m_noteSymbol->setPixmap(QPixmap::fromImage(
            symbolImage(note->symbol, 16, m_noteText->palette().color(QPalette::WindowText), devicePixelRatioF())));
        // A pixmap does not tell which symbol it shows, so the name is kept on the label as a
        // dynamic property.
        m_noteSymbol->setProperty("symbol", note->symbol);
        m_noteText->setText(note->text);
        m_note->show();
    } else {
        m_note->hide();
    }
    m_signInLinks->setChecked(m_services.settings.routeSignInLinks());
    m_shellLine->setText(shellLine(m_services.binFolder, m_services.homeFolder));
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
}

void ClaudeTab::copyShellLine() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    // The line is built again from the two folders instead of being read from the label, with the
    // same call refresh() uses, so the copied and the shown line agree.
    clipboard->setText(shellLine(m_services.binFolder, m_services.homeFolder));
    m_copied = true;
    // Besides changing the button's text, this reads the installed Claude and the switch again.
    refresh();
}

} // namespace quorvel
