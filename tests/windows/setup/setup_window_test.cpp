/*
 * Drives the setup window, its panes and the profile page's summary through clicks and key
 * presses, then compares what the widgets show with what is on disk. The fixture gives each test
 * one profile with agents, a command, settings and MCP servers; a test that needs other content
 * writes it before it builds the view. Answers for prompts and panels have to be stored in the
 * fakes before the action that asks for them. Widgets are found by object name, and pending events
 * are run before geometry or pixels are read. Many tests also save a screenshot for a person to
 * look at.
 */
#include "windows/setup/setup_window.h"

#include "platform/file_ops.h"
#include "profiles/app_paths.h"
#include "profiles/profile_store.h"
#include "setup/agents/agents_editor.h"
#include "setup/config/config_file.h"
#include "setup/config/config_file_editor.h"
#include "setup/mcp/mcp_config.h"
#include "setup/mcp/mcp_editor.h"
#include "setup/mcp/mcp_target.h"
#include "setup/summary/setup_counts.h"
#include "ui/segmented_picker/segmented_picker.h"
#include "windows/setup/add_mcp_sheet.h"
#include "windows/setup/agents_pane.h"
#include "windows/setup/config_file_pane.h"
#include "windows/setup/mcp_pane.h"
#include "windows/setup/setup_section.h"
#include "windows/setup/setup_sheet.h"

#include "hang_deadline.h"
#include "layout_check.h"
#include "markup_check.h"
#include "review.h"
#include "setup_window_fixture.h"
#include "unprivileged_run.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Looks through all descendants by type and object name. A miss records a failure but still
// returns null, because a function with a return value cannot use ASSERT, so a caller that must
// not go on needs an ASSERT of its own. Where several widgets share a name it returns just one of
// them; tests that want all of them call findChildren.
template <typename T> T* child(QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

// The screenshot at the size the window really has: the shared helper would shrink it to its size hint first.
void grabAtRealSize(QWidget& widget, const QString& name) {
    // Layout requests and repaints still in the queue are handled first, so the picture shows the
    // settled state.
    QCoreApplication::processEvents();
    // Twice the pixels in each direction, with the ratio set to match, so painting still counts in
    // points: a 960 by 560 window gives a 1920 by 1120 image.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, and render() is told to draw the children without the
    // window's own background, so the background is filled in here.
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    testsupport::saveForReview(image, name);
}

// The contrast of a widget's text with what lies behind it, as drawn inside the view at its real size, one pixel per
// point, where the strokes of small text come out lighter than their colour: the background is the colour most
// pixels of the widget's rectangle have, the text the pixel that differs most from it.
double drawnContrast(QWidget& view, QWidget& text) {
    QCoreApplication::processEvents();
    // With no device pixel ratio set, a point in the view is the same pixel in the image, and
    // mapped coordinates can be used as they are.
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    // The view must be an ancestor of the text, and the text must lie inside the view's rectangle:
    // pixels outside the image have no defined value.
    const QRect area(text.mapTo(&view, QPoint(0, 0)), text.size());
    QHash<QRgb, int> counts;
    // QRect's bottom and right are the last row and column inside it, hence the <=: a top of 10
    // and a height of 16 give a bottom of 25, which is 16 rows.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // Pixels of an RGB32 image come back with full alpha, so 0 is no key in the table. It counts
    // as zero there, and the first colour met replaces it. Using value() instead of [] keeps the
    // lookup from inserting into the table during the walk.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Relative luminance: each channel is turned from its stored sRGB value into linear light and
    // then weighted, which gives 0 for black and 1 for white.
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    // 1 is the lowest ratio there is. A rectangle of a single colour, as when the text is not
    // drawn at all, returns it and so fails a check for 4.5.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double a = luminance(it.key());
        const double b = luminance(background);
        // The lighter of the two goes on top, so the order of the colours does not matter. Black
        // on white gives 1.05 / 0.05 = 21; a grey of 118 on white has a luminance of about 0.181
        // and gives 1.05 / 0.231, about 4.54, just over the floor of 4.5.
        best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
    }
    return best;
}

// A null button is a fatal failure here, but ASSERT returns from this helper alone: the calling
// test carries on without the click having happened.
void click(QWidget* button) {
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// GoogleTest builds a new fixture object for each test, so edits made to the profile, the fakes or
// the store in one test do not reach the next through these members.
class SetupWindowTest : public testsupport::SetupWindowFixture {
protected:
    // Set up after the base class parts, which hold the store, and before SetUp(), which needs the
    // profile's folder. It is a copy: updating the store later leaves the name here at "Work".
    Profile work = addProfile(u"Work"_s);

    // Other tests count on these files in detail. The summary test expects 2 agents, 1 command and
    // 2 servers; planner.md and "filesystem" come first in their lists and so are selected when a
    // pane opens; reviewer.md has the model and tools that make badges, and planner.md has
    // neither.
    void SetUp() override {
        writeFile(work.codeDir + u"/agents/reviewer.md"_s,
                  "---\nname: reviewer\ndescription: Reviews the diff for bugs and style\nmodel: sonnet\ntools: Read, "
                  "Grep, Glob\n---\nYou review code.\n");
        writeFile(work.codeDir + u"/agents/planner.md"_s, "---\nname: planner\n---\nPlans.\n");
        writeFile(work.codeDir + u"/commands/ship.md"_s,
                  "---\ndescription: Build, test and push\n---\nRun the build, the tests, then push.\n");
        writeFile(work.codeDir + u"/CLAUDE.md"_s, "# Work\n\nUse British spelling.\n");
        writeFile(work.codeDir + u"/settings.json"_s, "{\n  \"model\": \"opus\"\n}\n");
        writeFile(mcpConfigURL(work, MCPTarget::code),
                  R"({"mcpServers": {"github": {"type": "http", "url": "https://api.example.com/mcp/",
                      "headers": {"Authorization": "Bearer secret"}},
                      "filesystem": {"command": "npx", "args": ["-y", "server-filesystem", "/tmp"],
                      "env": {"API_KEY": "hidden", "PORT": "8080"}}}})");
    }

    // Returns null, with a failure recorded, when the window has no sheet, so tests follow it with
    // an ASSERT before they use the pointer.
    SetupSheet* sheetOf(SetupWindow& window) {
        EXPECT_TRUE(window.sheet());
        return window.sheet();
    }
};

// The window holds a profile's id, not a snapshot of it: the store's changes have to show up in a
// window that is already open.
TEST_F(SetupWindowTest, TheTitleFollowsTheProfileAndTheWindowOutlivesIt) {
    SetupWindow window(work.id, services);
    EXPECT_EQ(window.windowTitle(), u"Claude setup · Work"_s);
    SetupSheet* sheet = sheetOf(window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tab(), SetupTab::agents);
    // Kept to compare with the pane after the rename: the same address means the pane was not
    // rebuilt, so text typed in it would survive.
    QWidget* pane = sheet->pane();

    // The copy keeps the id, so the update renames the existing profile. The title is read
    // straight after it with no events run in between, which means the window has to react within
    // the call.
    Profile renamed = work;
    renamed.name = u"Office"_s;
    store.update(renamed);
    EXPECT_EQ(window.windowTitle(), u"Claude setup · Office"_s);
    EXPECT_EQ(child<QLabel>(*sheet, u"name"_s)->text(), u"Office"_s);
    EXPECT_EQ(sheet->pane(), pane) << "a rename keeps the open pane";

    store.remove(work.id);
    EXPECT_EQ(window.windowTitle(), u"Claude setup"_s);
    EXPECT_FALSE(window.sheet());
    // The window is not shown in this test, so isVisible() would be false for every child;
    // isHidden() still tells whether the label itself was hidden.
    EXPECT_FALSE(child<QLabel>(window, u"notFound"_s)->isHidden());

    // With no id at all the window ends up in the same state as one whose profile was removed.
    SetupWindow orphan(std::nullopt, services);
    EXPECT_FALSE(orphan.sheet());
    EXPECT_EQ(orphan.windowTitle(), u"Claude setup"_s);
}

// Leaving a tab throws its pane away, so coming back reads the files again and text that was not
// saved is gone.
TEST_F(SetupWindowTest, EveryTabBuildsAFreshPaneAndDropsUnsavedText) {
    SetupWindow window(work.id, services);
    window.resize(960, 560);
    window.show();
    SetupSheet* sheet = sheetOf(window);
    ASSERT_TRUE(sheet);
    auto* picker = child<SegmentedPicker>(*sheet, u"tabs"_s);
    // The test addresses tabs by index from here on: 0 is agents, 1 is commands, and the last, 4,
    // is a settings file pane.
    ASSERT_EQ(picker->count(), 5);

    auto* agents = qobject_cast<AgentsPane*>(sheet->pane());
    ASSERT_TRUE(agents);
    agents->editor().setText(u"unsaved"_s);
    click(picker->segment(1));
    EXPECT_EQ(sheet->tab(), SetupTab::commands);
    click(picker->segment(0));
    auto* fresh = qobject_cast<AgentsPane*>(sheet->pane());
    ASSERT_TRUE(fresh);
    // Only the addresses are compared. After the switch the old pane may already be on its way
    // out, so the old pointer must not be followed.
    EXPECT_NE(fresh, agents);
    EXPECT_FALSE(fresh->editor().isDirty());
    // Dropping the unsaved text must not write it either: the agent's file still has the bytes
    // SetUp() gave it.
    EXPECT_EQ(readFile(work.codeDir + u"/agents/planner.md"_s), "---\nname: planner\n---\nPlans.\n");

    // One screenshot per tab for a person to look at.
    for (int i = 0; i < picker->count(); ++i) {
        click(picker->segment(i));
        // processEvents() does not carry out deleteLater() here, so deferred deletions are sent by
        // hand. Otherwise panes from earlier tabs could linger as children of the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pane's object name joins the tab's raw value and the profile's id without braces, so
        // this one comparison shows that both the tab and the profile are right.
        EXPECT_EQ(sheet->pane()->objectName(), rawValue(allSetupTabs().at(i)) + work.id.toString(QUuid::WithoutBraces));
        // The agent with a model and tools, selected, to show its badges on the selection.
        if (auto* shown = qobject_cast<AgentsPane*>(sheet->pane()); shown && i == 0)
            shown->editor().select(work.codeDir + u"/agents/reviewer.md"_s);
        grabAtRealSize(window, u"setup-tab-%1.png"_s.arg(i + 1));
    }
    ASSERT_TRUE(qobject_cast<ConfigFilePane*>(sheet->pane()));

    QSignalSpy done(sheet, &SetupSheet::doneRequested);
    window.activateWindow();
    // The key below goes to the window's handle and not to a chosen widget, so it is routed as a
    // real key press is. That needs the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    // One press asks for done exactly once, and the window is off the screen afterwards.
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

// Names of a few dozen characters are ordinary: at the size the window opens with, the header's name takes what the
// tabs and "Done" leave, ending in "…" with the whole name as its tooltip, and the tabs stay whole and clear of "Done".
TEST_F(SetupWindowTest, ALongProfileNameGivesWayToTheTabsAndDone) {
    // One name of 28 characters and one of 60, each on a profile of its own, so that the header is
    // tried with a moderately long name and with a very long one.
    struct Case {
        QString name;
        const char* review;
    };
    for (const Case& given :
         {Case{u"Client work Acme Corporation"_s, "setup-header-name-28.png"},
          Case{u"Client work for the Acme Corporation, quarterly planning 2026"_s, "setup-header-name-60.png"}}) {
        SCOPED_TRACE(given.review);
        const Profile client = addProfile(given.name);
        SetupWindow window(client.id, services);
        window.resize(960, 560);
        testsupport::grabForReview(window, QString::fromLatin1(given.review));

        SetupSheet* sheet = sheetOf(window);
        ASSERT_TRUE(sheet);
        auto* name = child<QLabel>(*sheet, u"name"_s);
        auto* tabs = child<SegmentedPicker>(*sheet, u"tabs"_s);
        auto* done = child<QPushButton>(*sheet, u"done"_s);
        ASSERT_TRUE(name && tabs && done);
        // The three widgets may have different parents, so their left edges are all mapped to the
        // sheet before they are compared.
        const auto left = [sheet](QWidget* widget) { return widget->mapTo(sheet, QPoint(0, 0)).x(); };
        // The full width of the picker: when room is short, the name has to shrink and the tabs
        // may not.
        EXPECT_EQ(tabs->width(), 600);
        // Together these three lines run from left to right: name, tabs, Done, sheet edge. Each
        // right edge may touch the next left edge but not pass it.
        EXPECT_LE(left(name) + name->width(), left(tabs));
        EXPECT_LE(left(tabs) + tabs->width(), left(done)) << "the tabs run under Done";
        EXPECT_LE(left(done) + done->width(), sheet->width());
        for (int segment = 0; segment < tabs->count(); ++segment) {
            QWidget* shown = tabs->segment(segment);
            // The picker can have the right width while a segment sticks out of it, so each
            // segment's right edge is checked as well.
            EXPECT_LE(shown->mapTo(tabs, QPoint(shown->width(), 0)).x(), tabs->width()) << segment;
        }
        // Measures the text as it now stands, shortened or not: it has to fit the label's
        // contents, or the last letters would be cut off without an ellipsis.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
        EXPECT_TRUE(name->text() == given.name || name->text().endsWith(u'…')) << name->text().toStdString();
        if (name->text() != given.name) {
            EXPECT_EQ(name->toolTip(), given.name);
        }
    }
}

// Every warning the panes write reads on what it stands on, as drawn: 4.5:1, the floor for small text. The agents
// editor's front-matter warnings, the settings file's validation line, and the MCP form's problems, name problem and
// raw JSON error.
TEST_F(SetupWindowTest, EveryWarningReadsWhereItStands) {
    // An agent without any front matter, which makes the editor show its warnings.
    writeFile(work.codeDir + u"/agents/bare.md"_s, "You review code.\n");
    // "broken" sorts ahead of "github", so the pane opens on it, and its command that does not
    // exist gives the form a problem to report.
    writeFile(mcpConfigURL(work, MCPTarget::code),
              R"({"mcpServers": {"broken": {"command": "no-such-tool-on-this-machine"},
                  "github": {"type": "http", "url": "https://api.example.com/mcp/"}}})");
    // Collects the labels named "text" below a warning box. They are returned as plain widgets so
    // that other labels can join the same list and go to drawnContrast().
    const auto labelsOf = [](QWidget* parent) {
        QList<QWidget*> texts;
        for (QLabel* label : parent->findChildren<QLabel*>(u"text"_s))
            texts.append(label);
        return texts;
    };

    AgentsPane agents(work, SetupKind::agents, services);
    agents.resize(960, 500);
    agents.show();
    agents.editor().select(work.codeDir + u"/agents/bare.md"_s);
    QCoreApplication::processEvents();
    const QList<QWidget*> frontMatter = labelsOf(child<QWidget>(agents, u"warnings"_s));
    // Without this an empty list would pass, since the loop below would check nothing.
    ASSERT_FALSE(frontMatter.isEmpty());
    for (QWidget* text : frontMatter)
        EXPECT_GE(drawnContrast(agents, *text), 4.5) << "front-matter warning";
    grabAtRealSize(agents, u"setup-warnings-agents.png"_s);

    ConfigFilePane settings(work, ConfigFile::settings(), services);
    settings.resize(960, 500);
    settings.show();
    // The unfinished object joins the text already in the editor, and the two together are not
    // valid JSON, which brings up the validation line.
    QTest::keyClicks(child<QPlainTextEdit>(settings, u"editor"_s), u"{ \"model\": "_s);
    QCoreApplication::processEvents();
    const QList<QWidget*> validation = labelsOf(child<QWidget>(settings, u"validation"_s));
    ASSERT_EQ(validation.size(), 1);
    ASSERT_TRUE(validation.first()->isVisible());
    EXPECT_GE(drawnContrast(settings, *validation.first()), 4.5) << "validation line";
    grabAtRealSize(settings, u"setup-warnings-settings.png"_s);

    MCPPane mcp(work, services);
    mcp.resize(960, 560);
    mcp.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(mcp.editor().selection(), u"broken"_s);
    auto* name = child<QLineEdit>(mcp, u"name"_s);
    name->selectAll();
    // Taking the key of the other server in the file raises the name problem that is measured
    // below.
    QTest::keyClicks(name, u"github"_s);
    click(child<QToolButton>(mcp, u"rawToggle"_s));
    auto* raw = child<QPlainTextEdit>(mcp, u"rawText"_s);
    raw->selectAll();
    QTest::keyClicks(raw, u"{ not json"_s);
    // The raw text is judged when it is applied, so the error label has nothing to show before
    // this click.
    click(child<QPushButton>(mcp, u"applyJSON"_s));
    QCoreApplication::processEvents();
    QList<QWidget*> problems = labelsOf(child<QWidget>(mcp, u"problems"_s));
    ASSERT_FALSE(problems.isEmpty());
    problems.append(child<QLabel>(mcp, u"nameProblem"_s));
    problems.append(child<QLabel>(mcp, u"rawError"_s));
    auto* scroll = child<QScrollArea>(mcp, u"formScroll"_s);
    for (QWidget* text : problems) {
        SCOPED_TRACE(text->objectName().toStdString());
        ASSERT_FALSE(static_cast<QLabel*>(text)->text().isEmpty());
        // The form is longer than its view. A label scrolled out of sight is not drawn in the
        // pane's image, and its rectangle would hold some other widget's pixels.
        scroll->ensureWidgetVisible(text);
        EXPECT_GE(drawnContrast(mcp, *text), 4.5);
    }
    // Back to the top, so the screenshot does not depend on which label was measured last.
    scroll->verticalScrollBar()->setValue(0);
    grabAtRealSize(mcp, u"setup-warnings-mcp.png"_s);
}

// Follows a preset from the sheet to the file: it is a row in the list first, and reaches the disk
// with Save, in one file of one profile.
TEST_F(SetupWindowTest, ServersAddedInThePaneReachOnlyThatProfilesFile) {
    // A second profile with no MCP file of its own; the file must still be absent at the end.
    const Profile home = addProfile(u"Home"_s);
    MCPPane pane(work, services);
    pane.resize(960, 500);
    pane.show();

    AddMCPSheet* sheet = pane.showAddSheet();
    ASSERT_TRUE(sheet);
    testsupport::grabForReview(*sheet, u"setup-add-mcp.png"_s);
    // The buttons of the sheet carry the preset's key as their object name.
    click(child<QAbstractButton>(*sheet, u"memory"_s));
    EXPECT_EQ(pane.editor().unsavedServer(), u"memory"_s);
    // Two servers from the file and one unsaved make three, while the check below finds the file
    // still without the new one.
    EXPECT_EQ(child<QLabel>(pane, u"count"_s)->text(), u"3 servers"_s) << "the count includes the row the list shows";
    EXPECT_FALSE(QJsonDocument::fromJson(readFile(mcpConfigURL(work, MCPTarget::code)))
                     .object()
                     .value(u"mcpServers"_s)
                     .toObject()
                     .contains(u"memory"_s))
        << "a picked preset is not written before Save";

    auto* save = child<QPushButton>(pane, u"save"_s);
    ASSERT_TRUE(save->isEnabled());
    click(save);
    const QJsonObject servers = QJsonDocument::fromJson(readFile(mcpConfigURL(work, MCPTarget::code)))
                                    .object()
                                    .value(u"mcpServers"_s)
                                    .toObject();
    // QJsonObject returns its keys sorted, so the expected list is in alphabetical order whatever
    // order the file has.
    EXPECT_EQ(servers.keys(), (QStringList{u"filesystem"_s, u"github"_s, u"memory"_s}));
    EXPECT_FALSE(testsupport::home().isEmpty());
    // Neither the other profile's file nor this profile's desktop file has come into being.
    EXPECT_FALSE(QFileInfo::exists(mcpConfigURL(home, MCPTarget::code)));
    EXPECT_FALSE(QFileInfo::exists(mcpConfigURL(work, MCPTarget::desktop)));
    // Still three rows after saving: the unsaved row has become the saved one and is not listed
    // beside it.
    EXPECT_EQ(child<QListWidget>(pane, u"servers"_s)->count(), 3);
    EXPECT_EQ(child<QLabel>(pane, u"count"_s)->text(), u"3 servers"_s);
}

// Masking goes by the name in the row: API_KEY hides its value and PORT does not, until the
// checkbox reveals them all.
TEST_F(SetupWindowTest, TheFormMasksSensitiveValuesUntilTheyAreShown) {
    MCPPane pane(work, services);
    pane.resize(960, 700);
    pane.show();
    ASSERT_EQ(pane.editor().selection(), u"filesystem"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Finds a row by the name it shows and searches again on each call, so no pointer is held
    // across a rebuild of the rows. Hidden rows are passed over. A miss records a failure and
    // returns null, which is why the first use below is an ASSERT.
    auto valueOf = [&](const QString& name) -> QLineEdit* {
        for (QWidget* row : pane.findChildren<QWidget*>(u"envRow"_s))
            if (row->isVisible() && row->findChild<QLineEdit*>(u"a"_s)->text() == name)
                return row->findChild<QLineEdit*>(u"b"_s);
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    };
    ASSERT_TRUE(valueOf(u"API_KEY"_s));
    EXPECT_EQ(valueOf(u"API_KEY"_s)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(valueOf(u"PORT"_s)->echoMode(), QLineEdit::Normal);
    grabAtRealSize(pane, u"setup-mcp-form.png"_s);

    // Typing a sensitive name masks the value at once.
    QLineEdit* portName = nullptr;
    for (QLineEdit* field : pane.findChildren<QLineEdit*>(u"a"_s))
        if (field->isVisible() && field->text() == u"PORT")
            portName = field;
    ASSERT_TRUE(portName);
    // The keys land after the existing text, so the row is now called PORT_TOKEN and has to be
    // looked up under that name.
    QTest::keyClicks(portName, u"_TOKEN"_s);
    EXPECT_EQ(valueOf(u"PORT_TOKEN"_s)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(pane.editor().isDirty());

    click(child<QPushButton>(pane, u"envAdd"_s));
    // findChildren also returns rows that are waiting for deletion. They are cleared first, or the
    // count of three, two from the file and one new, could come out too high.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QWidget*> envRows = pane.findChildren<QWidget*>(u"envRow"_s);
    ASSERT_EQ(envRows.size(), 3);
    // Asks the pane which child has its focus, which does not depend on the window being the
    // active one.
    EXPECT_EQ(pane.focusWidget(), envRows.last()->findChild<QLineEdit*>(u"a"_s)) << "the new row takes the focus";

    child<QCheckBox>(pane, u"envReveal"_s)->setChecked(true);
    EXPECT_EQ(valueOf(u"API_KEY"_s)->echoMode(), QLineEdit::Normal);
    // "hidden" is the value of API_KEY in the file: the raw JSON holds the real value.
    EXPECT_TRUE(child<QPlainTextEdit>(pane, u"rawText"_s)->toPlainText().contains(u"hidden"_s));
}

// The address has no space to wrap at, so a row that grew with its text would push the list wider
// than its viewport.
TEST_F(SetupWindowTest, AHostedServerShowsItsConnectionAndTheListNeverScrollsSideways) {
    writeFile(mcpConfigURL(work, MCPTarget::code),
              R"({"mcpServers": {"hosted": {"type": "http", "url": "https://mcp.example.com/a/very/long/path/that/)"
              R"(goes/on/and/on/well/past/the/edge/of/the/list/mcp"}}})");
    MCPPane pane(work, services);
    pane.resize(960, 560);
    pane.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opens the raw JSON part, where the Apply button that is measured below stands.
    click(child<QToolButton>(pane, u"rawToggle"_s));
    EXPECT_TRUE(child<QWidget>(pane, u"connection"_s)->isVisible());
    auto* list = child<QListWidget>(pane, u"servers"_s);
    QCoreApplication::processEvents();
    // Both checks are needed: the row must fit the viewport, and the scroll bar must not be there
    // even if unused.
    EXPECT_LE(list->visualItemRect(list->item(0)).width(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    auto* apply = child<QPushButton>(pane, u"applyJSON"_s);
    // A layout may stretch a button across the form; its size hint is the most it may take.
    EXPECT_LE(apply->width(), apply->sizeHint().width()) << "Apply JSON keeps its own width";
    grabAtRealSize(pane, u"setup-mcp-http.png"_s);
}

// Goes through both ways out of the question about unsaved edits, then exports the selected agent
// and creates a new one.
TEST_F(SetupWindowTest, TheAgentsListAsksBeforeLeavingUnsavedEdits) {
    AgentsPane pane(work, SetupKind::agents, services);
    pane.resize(960, 500);
    pane.show();
    auto* list = child<QListWidget>(pane, u"files"_s);
    ASSERT_EQ(list->count(), 2);
    // planner.md comes first and is selected on opening; row 1 is reviewer.md.
    ASSERT_TRUE(list->item(0)->isSelected());

    QTest::keyClicks(child<QPlainTextEdit>(pane, u"editor"_s), u"more"_s);
    EXPECT_TRUE(pane.editor().isDirty());
    // The fake's answer is the number of the button it presses: 2 is Keep Editing, while 1 further
    // down lets the move to the other row go ahead.
    prompter.answers = {2};
    list->item(1)->setSelected(true);
    // Exactly one question: putting the old row back is itself a change of selection and must not
    // ask again.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, u"You have unsaved changes"_s);
    EXPECT_TRUE(list->item(0)->isSelected()) << "Keep Editing keeps the old row";
    EXPECT_FALSE(list->item(1)->isSelected());
    EXPECT_TRUE(pane.editor().isDirty());

    prompter.answers = {1};
    list->item(1)->setSelected(true);
    EXPECT_TRUE(list->item(1)->isSelected());
    // The header's name fits itself to its new text once the header is laid out again.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(pane, u"fileName"_s)->text(), u"reviewer.md"_s);

    // The panel's answer has to be in place before the export starts, since the fake returns at
    // once.
    panels.saveLocation = testsupport::home() + u"/exported.md"_s;
    pane.exportFile();
    // The file's own name is what the panel is offered as a suggestion.
    EXPECT_EQ(panels.asked.last(), u"save reviewer.md"_s);
    // The status line shortens the home folder to "~".
    EXPECT_EQ(child<QLabel>(pane, u"statusMessage"_s)->text(), u"Exported to ~/exported.md."_s);

    panels.name = u"Doc Writer"_s;
    // The name typed becomes a file name in lower case with a hyphen for the space: "Doc Writer"
    // gives doc-writer.md, the third row.
    pane.createNew();
    EXPECT_EQ(panels.asked.last(), u"name New agent"_s);
    EXPECT_EQ(list->count(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(pane, u"fileName"_s)->text(), u"doc-writer.md"_s);
}

// A profile for which nothing was written: a missing file or folder has to read as empty and not
// as an error.
TEST_F(SetupWindowTest, EmptyFoldersShowTheirPlaceholders) {
    const Profile fresh = addProfile(u"Fresh"_s);
    MCPPane mcp(fresh, services);
    mcp.resize(960, 500);
    mcp.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(mcp, u"count"_s)->text(), u"0 servers"_s);
    EXPECT_TRUE(child<QWidget>(mcp, u"emptyList"_s)->isVisible());
    EXPECT_TRUE(child<QWidget>(mcp, u"startWithPreset"_s)->isVisible());
    grabAtRealSize(mcp, u"setup-mcp-empty.png"_s);

    AgentsPane agents(fresh, SetupKind::commands, services);
    agents.resize(960, 500);
    agents.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QWidget>(agents, u"empty"_s)->isVisible());
    // The same pane serves agents and commands, and its wording has to follow the kind it was
    // given.
    EXPECT_EQ(child<QLabel>(agents, u"noSelection"_s)->text(), u"Select a command to view or edit it"_s);
    grabAtRealSize(agents, u"setup-commands-empty.png"_s);
}

// An invalid text blocks saving to the profile's own file, while the copy to another profile takes
// the editor's text just as it stands.
TEST_F(SetupWindowTest, SettingsAreCheckedBeforeSavingButCopiedAsTyped) {
    const Profile hobby = addProfile(u"Hobby"_s);
    ConfigFilePane pane(work, ConfigFile::settings(), services);
    pane.resize(960, 500);
    pane.show();
    auto* editor = child<QPlainTextEdit>(pane, u"editor"_s);
    // Cut off after the colon, so it is not valid JSON.
    editor->setPlainText(u"{\"model\": "_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QWidget>(pane, u"validation"_s)->isVisible());
    EXPECT_FALSE(child<QPushButton>(pane, u"save"_s)->isEnabled());
    // Revert stays available while Save is not: it is the way back to the file's text.
    EXPECT_TRUE(child<QPushButton>(pane, u"revert"_s)->isEnabled());
    grabAtRealSize(pane, u"setup-settings-invalid.png"_s);

    // Answer 0 agrees to replace the other profile's file.
    prompter.answers = {0};
    QMenu* menu = child<QToolButton>(pane, u"share"_s)->menu();
    // The menu's entries are made ready when it is about to show. The signal is emitted by hand,
    // so they are there without a menu opening on the screen.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().first()->text(), u"Copy to Hobby…"_s);
    menu->actions().first()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, u"Replace Hobby's settings.json?"_s);
    // The copy holds the unfinished text down to its trailing space, which shows that it came from
    // the editor and not from this profile's file.
    EXPECT_EQ(readFile(hobby.codeDir + u"/settings.json"_s), "{\"model\": ");
    EXPECT_EQ(child<QLabel>(pane, u"statusMessage"_s)->text(), u"Copied to Hobby."_s);
    // The profile copied from keeps its file unchanged.
    EXPECT_EQ(readFile(work.codeDir + u"/settings.json"_s), "{\n  \"model\": \"opus\"\n}\n");
}

// Qt's plain text form of a document turns no-break spaces into spaces and every kind of line
// break into a line feed. An editor that simply wrote that text back would change bytes nobody
// touched.
TEST_F(SetupWindowTest, EditorsWriteBackEveryByteTheUserDidNotTouch) {
    // Holds CR LF, a lone CR, a lone LF, a no-break space (C2 A0) and a Unicode line separator (E2
    // 80 A8). The literal is split after A0 and A8 because a hex escape runs on through hex
    // digits, and the "B" and "b" that follow would be read as part of it.
    const QByteArray original("# Work\r\n\r\nUse\xc2\xa0"
                              "British spelling.\rOld Mac line\r\nsoft\xe2\x80\xa8"
                              "break\n");
    const QString file = work.codeDir + u"/CLAUDE.md"_s;
    writeFile(file, original);
    ConfigFilePane pane(work, ConfigFile::claudeMd(), services);
    pane.resize(960, 500);
    pane.show();
    auto* editor = child<QPlainTextEdit>(pane, u"editor"_s);
    auto* save = child<QPushButton>(pane, u"save"_s);

    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_TRUE(save->isEnabled());
    QTest::keyClick(editor, Qt::Key_Backspace);
    // Being dirty depends on whether the text differs from the file, not on whether a key was
    // pressed.
    EXPECT_FALSE(save->isEnabled()) << "typing and deleting a character changes nothing";
    EXPECT_FALSE(pane.editor().isDirty());

    QTest::keyClick(editor, Qt::Key_X);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"new"_s);
    click(save);
    // Three of the file's lines end in CR LF, one in a lone CR and one in LF; the new break comes
    // out as CR LF, and each of the old ones stays what it was.
    EXPECT_EQ(readFile(file), "x" + original + "\r\nnew") << "a new line takes the file's own line end";

    // Agent files and the raw JSON of a server keep their characters the same way.
    const QString agent = work.codeDir + u"/agents/planner.md"_s;
    writeFile(agent, "---\r\nname: planner\r\n---\r\nPlans\xc2\xa0well.\r\n");
    AgentsPane agents(work, SetupKind::agents, services);
    agents.resize(960, 500);
    agents.show();
    ASSERT_EQ(agents.editor().selection(), agent);
    auto* agentEditor = child<QPlainTextEdit>(agents, u"editor"_s);
    // The text goes behind the file's last line break, so the expected bytes are the old ones with
    // "More." added.
    agentEditor->moveCursor(QTextCursor::End);
    QTest::keyClicks(agentEditor, u"More."_s);
    click(child<QPushButton>(agents, u"save"_s));
    EXPECT_EQ(readFile(agent), "---\r\nname: planner\r\n---\r\nPlans\xc2\xa0well.\r\nMore.");

    MCPPane mcp(work, services);
    mcp.resize(960, 700);
    mcp.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(child<QToolButton>(mcp, u"rawToggle"_s));
    auto* raw = child<QPlainTextEdit>(mcp, u"rawText"_s);
    ASSERT_TRUE(raw);
    raw->moveCursor(QTextCursor::Start);
    // The end of the first line is right behind the opening brace, so a member typed there with a
    // comma after it leaves the object valid.
    raw->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(raw, u"\"note\": \"a\u00a0b\","_s);
    mcp.editor().applyRawJSON();
    // A key the form has no field for is kept in the draft's extra values, here with its no-break
    // space intact.
    EXPECT_EQ(mcp.editor().draft().extra.value(u"note"_s).toString(), u"a\u00a0b"_s);
}

// The document in the editor knows just one kind of line break, so the kind each break had in the
// file must survive its removal and return.
TEST_F(SetupWindowTest, UndoAndRetypedLineBreaksGiveTheFilesOwnLineEndsBack) {
    struct Case {
        const char* what;
        ConfigFile file;
        QByteArray content;
    };
    // Between them the cases cover mixed line ends behind a byte-order mark, a file with just one
    // break, and the settings file, whose text is also checked as JSON.
    const QList<Case> cases{
        {"CR LF, a lone CR and a byte-order mark", ConfigFile::claudeMd(),
         "\xef\xbb\xbf# Work\r\n\r\nOld Mac\rline\r\nlast"},
        {"a single CR LF", ConfigFile::claudeMd(), "first\r\nsecond"},
        {"settings with CR LF", ConfigFile::settings(), "{\r\n  \"model\": \"opus\"\r\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.file.location(work);
        writeFile(path, c.content);
        ConfigFilePane pane(work, c.file, services);
        pane.resize(960, 500);
        pane.show();
        auto* editor = child<QPlainTextEdit>(pane, u"editor"_s);
        auto* save = child<QPushButton>(pane, u"save"_s);

        // Select all, delete, undo: for a moment the document is empty and holds no break at all,
        // yet afterwards it has to count as unchanged.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        EXPECT_TRUE(save->isEnabled());
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(pane.editor().isDirty()) << "undo gives the text as loaded back";

        editor->moveCursor(QTextCursor::Start);
        // At the end of the first line, Delete removes the break behind the cursor: "first",
        // "second" becomes "firstsecond", and Return then splits it at the same place.
        editor->moveCursor(QTextCursor::EndOfBlock);
        QTest::keyClick(editor, Qt::Key_Delete);
        EXPECT_TRUE(pane.editor().isDirty());
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(pane.editor().isDirty()) << "a line break deleted and typed again is the one it was";

        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Space);
        click(save);
        // One space at the end makes the file worth saving. All the other bytes, the byte-order
        // mark included, must come out as they went in.
        EXPECT_EQ(readFile(path), c.content + " ");
    }
}

// Text that cannot be decoded cannot be written back faithfully either, so the editor is closed to
// typing and both ways to save are tried.
TEST_F(SetupWindowTest, AnAgentFileThatIsNotUTF8CannotBeTypedOverOrSaved) {
    // E9 is "é" in Latin-1. In UTF-8 it opens a sequence of three bytes, and the line break behind
    // it does not continue one.
    const QByteArray latin1("---\nname: caf\xe9\n---\nLatin-1 body.\n");
    // The name sorts ahead of planner.md, so this file is the one selected when the pane opens.
    const QString path = work.codeDir + u"/agents/aaa.md"_s;
    writeFile(path, latin1);
    AgentsPane pane(work, SetupKind::agents, services);
    pane.resize(960, 500);
    pane.show();
    ASSERT_EQ(pane.editor().selection(), path);
    auto* editor = child<QPlainTextEdit>(pane, u"editor"_s);
    EXPECT_TRUE(editor->isReadOnly());
    QTest::keyClicks(editor, u"typed"_s);
    EXPECT_FALSE(child<QPushButton>(pane, u"save"_s)->isEnabled());
    // The shortcut does not go through the button, so a disabled button alone would not prove that
    // nothing is written.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(path), latin1);
    const QList<QLabel*> warnings = child<QWidget>(pane, u"warnings"_s)->findChildren<QLabel*>(u"text"_s);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first()->text().startsWith(u"“aaa.md” couldn't be read as UTF-8 text"_s));
    grabAtRealSize(pane, u"setup-agents-unreadable.png"_s);
}

// A file the editors cannot read is shown empty, cannot be typed over or saved, and the pane gives the reason the
// read gave: a file the user may not read is no question of its encoding.
TEST_F(SetupWindowTest, AnUnreadableFileSaysWhyAndCannotBeTypedOver) {
    const QString claudeMd = work.codeDir + u"/CLAUDE.md"_s;
    const QString settings = work.codeDir + u"/settings.json"_s;
    const QString agent = work.codeDir + u"/agents/aaa.md"_s;
    // Picks which pane a case builds, and with it where the reason is expected to appear.
    enum class Pane { claudeMd, settings, agent };
    const struct {
        const char* name;
        Pane pane;
        QString path;
        QByteArray content;
        // Permission bits in octal. 0000 allows nothing, 0200 lets the owner write but not read,
        // and 0644 is an ordinary file whose content is the trouble.
        unsigned mode;
        QString message;
        // Null where no screenshot is wanted.
        const char* screenshot;
    } cases[]{
        {"CLAUDE.md the user may not read", Pane::claudeMd, claudeMd, "# Work\n", 0000,
         u"“CLAUDE.md” couldn't be read (Permission denied), so it is left as it is and can't be saved over from "
         u"here."_s,
         "setup-claude-md-no-permission.png"},
        {"settings.json the user may not read", Pane::settings, settings, "{}\n", 0200,
         u"“settings.json” couldn't be read (Permission denied), so it is left as it is and can't be saved over "
         u"from here."_s,
         nullptr},
        {"CLAUDE.md in Latin-1", Pane::claudeMd, claudeMd, "caf\xe9\n", 0644,
         u"“CLAUDE.md” couldn't be read as UTF-8 text, so it is left as it is and can't be saved over from here."_s,
         nullptr},
        {"an agent the user may not read", Pane::agent, agent, "---\nname: aaa\n---\nBody.\n", 0000,
         u"“aaa.md” couldn't be read (Permission denied), so it is left as it is and can't be saved over from "
         u"here."_s,
         "setup-agents-no-permission.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The content goes in while the file has its ordinary mode; the mode under test is set
        // afterwards.
        writeFile(c.path, c.content);
        files::setMode(c.path, c.mode);
        // A process with root's rights reads a file whatever its mode, and the permission cases
        // would then not arise.
        testsupport::runUnprivileged([&] {
            std::unique_ptr<QWidget> pane;
            if (c.pane == Pane::agent)
                pane = std::make_unique<AgentsPane>(work, SetupKind::agents, services);
            else
                pane = std::make_unique<ConfigFilePane>(
                    work, c.pane == Pane::claudeMd ? ConfigFile::claudeMd() : ConfigFile::settings(), services);
            pane->resize(960, 500);
            pane->show();
            QCoreApplication::processEvents();
            // The agents pane gives the reason among the warnings of the editor, the settings file
            // pane in its status line.
            const QString shown = c.pane == Pane::agent
                                      ? child<QWidget>(*pane, u"warnings"_s)->findChild<QLabel*>(u"text"_s)->text()
                                      : child<QLabel>(*pane, u"statusMessage"_s)->text();
            EXPECT_EQ(shown, c.message);
            if (c.pane == Pane::agent) {
                // The row in the list gives the reason too, in the tooltip of its mark.
                EXPECT_EQ(child<QWidget>(*pane, u"notLoaded"_s)->toolTip(),
                          u"It couldn't be read (Permission denied)."_s);
            }
            auto* editor = child<QPlainTextEdit>(*pane, u"editor"_s);
            EXPECT_TRUE(editor->isReadOnly());
            QTest::keyClicks(editor, u"typed"_s);
            EXPECT_EQ(editor->toPlainText(), QString());
            EXPECT_FALSE(child<QPushButton>(*pane, u"save"_s)->isEnabled());
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            if (c.screenshot)
                grabAtRealSize(*pane, QString::fromLatin1(c.screenshot));
        });
        // Back to a readable mode, outside the unprivileged run: the file is read on the next
        // line, and a later case writes to the same CLAUDE.md.
        files::setMode(c.path, 0644);
        EXPECT_EQ(readFile(c.path), c.content);
    }
}

// Save is refused because another program gave a server the name meanwhile: the list shows the file as it is now, so
// the server the message names is there to see, the edits stay, and Save waits for another name.
TEST_F(SetupWindowTest, ASaveRefusedForANameOnDiskShowsThatServer) {
    const QString file = mcpConfigURL(work, MCPTarget::code);
    // Plays the other program: it reads the file as it is, adds one server and keeps the rest. The
    // command "elsewhere" marks the entry, so the end of the test can tell whose server survived.
    const auto writeElsewhere = [&file](const QString& name) {
        QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
        QJsonObject servers = root.value(u"mcpServers"_s).toObject();
        servers.insert(name, QJsonObject{{u"command"_s, u"elsewhere"_s}});
        root.insert(u"mcpServers"_s, servers);
        writeFile(file, QJsonDocument(root).toJson());
    };
    // Reads the key stored with each row, in the order of the list, so shortened labels do not
    // matter.
    const auto listed = [](QListWidget& list) {
        QStringList keys;
        for (int i = 0; i < list.count(); ++i)
            keys.append(list.item(i)->data(Qt::UserRole).toString());
        return keys;
    };
    MCPPane pane(work, services);
    pane.resize(960, 500);
    pane.show();
    auto* list = child<QListWidget>(pane, u"servers"_s);
    auto* save = child<QPushButton>(pane, u"save"_s);
    auto* status = child<QLabel>(pane, u"statusMessage"_s);

    // A server renamed to a name another program has just used.
    ASSERT_EQ(pane.editor().selection(), u"filesystem"_s);
    auto* name = child<QLineEdit>(pane, u"name"_s);
    name->selectAll();
    QTest::keyClicks(name, u"files"_s);
    // Written after the name was typed and before Save, so the pane has not seen it. That is why
    // Save is still enabled on the next line.
    writeElsewhere(u"files"_s);
    ASSERT_TRUE(save->isEnabled());
    click(save);
    EXPECT_EQ(status->text(), u"Couldn't save: Another server is already called “files”."_s);
    // "files" comes from the disk. "filesystem" is still there because the refused rename changed
    // nothing in the file.
    EXPECT_EQ(listed(*list), (QStringList{u"files"_s, u"filesystem"_s, u"github"_s}));
    EXPECT_EQ(name->text(), u"files"_s);
    EXPECT_TRUE(pane.editor().isDirty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(child<QLabel>(pane, u"nameProblem"_s)->text(), u"Another server is already called “files”."_s);

    // A preset not saved yet whose key another program has just used: both are listed.
    click(child<QPushButton>(pane, u"revert"_s));
    AddMCPSheet* sheet = pane.showAddSheet();
    ASSERT_TRUE(sheet);
    click(child<QAbstractButton>(*sheet, u"memory"_s));
    ASSERT_EQ(pane.editor().unsavedServer(), u"memory"_s);
    writeElsewhere(u"memory"_s);
    click(save);
    EXPECT_EQ(status->text(), u"Couldn't save: Another server is already called “memory”."_s);
    // Two entries want the key "memory". The one on disk keeps it, and the unsaved preset is
    // listed as "memory-2" so that each row has a key of its own.
    ASSERT_EQ(listed(*list), (QStringList{u"files"_s, u"filesystem"_s, u"github"_s, u"memory"_s, u"memory-2"_s}));
    EXPECT_EQ(pane.editor().unsavedServer(), u"memory-2"_s);
    // Index 4 is "memory-2": the selection stays with the user's preset and does not jump to the
    // other program's server.
    EXPECT_TRUE(list->item(4)->isSelected());
    EXPECT_FALSE(save->isEnabled());
    grabAtRealSize(pane, u"setup-mcp-name-taken-on-disk.png"_s);

    // Another name saves the preset beside the other program's server.
    name->selectAll();
    QTest::keyClicks(name, u"notes"_s);
    ASSERT_TRUE(save->isEnabled());
    click(save);
    const QJsonObject servers = QJsonDocument::fromJson(readFile(file)).object().value(u"mcpServers"_s).toObject();
    // "memory-2" was a key for the list alone and does not turn up in the file.
    EXPECT_EQ(servers.keys(), (QStringList{u"files"_s, u"filesystem"_s, u"github"_s, u"memory"_s, u"notes"_s}));
    EXPECT_EQ(servers.value(u"memory"_s).toObject().value(u"command"_s).toString(), u"elsewhere"_s);
}

// A new agent, or a copy of one, is selected and scrolled into view, however long the list.
TEST_F(SetupWindowTest, ANewAgentIsScrolledIntoView) {
    // Padded with zeros to two digits, helper-00 to helper-29, so that sorting by name is sorting
    // by number. With the fixture's two agents that makes 32 rows, more than the pane shows at
    // once.
    for (int i = 0; i < 30; ++i)
        writeFile(work.codeDir + u"/agents/helper-%1.md"_s.arg(i, 2, 10, QChar(u'0')),
                  "---\nname: helper-" + QByteArray::number(i).rightJustified(2, '0') + "\n---\nHelps.\n");
    AgentsPane pane(work, SetupKind::agents, services);
    pane.resize(960, 500);
    pane.show();
    QCoreApplication::processEvents();
    auto* list = child<QListWidget>(pane, u"files"_s);
    // True when exactly one row is selected and the whole of it lies in the visible part of the
    // list; a row cut by the edge does not count.
    const auto selectedRowInView = [list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 && list->viewport()->rect().contains(list->visualItemRect(selected.first()));
    };
    ASSERT_TRUE(selectedRowInView());

    // Becomes zz-last.md, which sorts behind everything else and so lies farthest from the top.
    panels.name = u"zz last"_s;
    pane.createNew();
    QCoreApplication::processEvents();
    ASSERT_EQ(pane.editor().selection(), work.codeDir + u"/agents/zz-last.md"_s);
    EXPECT_TRUE(selectedRowInView());
    grabAtRealSize(pane, u"setup-agents-new-in-view.png"_s);

    // The last row is now zz-last.md and the one before it is reviewer.md.
    list->item(list->count() - 2)->setSelected(true);
    ASSERT_EQ(pane.editor().selection(), work.codeDir + u"/agents/reviewer.md"_s);
    // Moves the end of the list out of sight. Without it the copy's row could be visible already,
    // and the check would pass with no scrolling done.
    list->scrollToTop();
    QMenu* share = child<QToolButton>(pane, u"share"_s)->menu();
    emit share->aboutToShow();
    const QList<QAction*> actions = share->actions();
    // The entry is looked up by its text, so its place in the menu may change.
    const auto duplicate =
        std::find_if(actions.begin(), actions.end(), [](QAction* action) { return action->text() == u"Duplicate"_s; });
    ASSERT_NE(duplicate, actions.end());
    (*duplicate)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(pane.editor().selection(), work.codeDir + u"/agents/reviewer-2.md"_s);
    EXPECT_TRUE(selectedRowInView());
}

// Contrast is measured in both states of a row, since the selection changes the colour behind the
// text.
TEST_F(SetupWindowTest, RowWarningsAndBadgesAreReadableOnTheSelectedRow) {
    // Shares the name "reviewer" with reviewer.md, so both rows carry the warning about a shared
    // name, which makes the two expected below.
    writeFile(work.codeDir + u"/agents/a-twin.md"_s,
              "---\nname: reviewer\ndescription: Same name\nmodel: opus\ntools: Read\n---\n");
    // YAML reads 2025 as a number and not as text, and the row is marked as not loaded.
    writeFile(work.codeDir + u"/agents/0-year.md"_s, "---\nname: 2025\ndescription: A number\n---\n");
    AgentsPane pane(work, SetupKind::agents, services);
    pane.resize(960, 560);
    pane.show();
    auto* list = child<QListWidget>(pane, u"files"_s);
    QWidget* viewport = list->viewport();

    QWidget* notLoaded = child<QWidget>(pane, u"notLoaded"_s);
    ASSERT_TRUE(notLoaded);
    EXPECT_EQ(notLoaded->findChild<QLabel*>(u"text"_s)->text(), u"Not loaded by Claude Code"_s);
    QList<QWidget*> checked = pane.findChildren<QWidget*>(u"sharedName"_s);
    ASSERT_EQ(checked.size(), 2);
    checked.append(notLoaded);
    for (QLabel* badge : pane.findChildren<QLabel*>(u"badge"_s))
        checked.append(badge);
    // Two shared-name warnings and one mark leave at least four badges, from the two agents that
    // have a model and tools. The limit keeps the loop from passing on a list that lost them.
    ASSERT_GE(checked.size(), 7);

    // Every row selected in turn, so each text is seen on the selection and on the plain list.
    for (int row = 0; row < list->count(); ++row) {
        list->item(row)->setSelected(true);
        for (QWidget* text : checked) {
            SCOPED_TRACE(text->objectName().toStdString() + " on row " + std::to_string(row));
            // Drawn from the viewport, because the rows lie in it and their positions map to its
            // image directly.
            EXPECT_GE(drawnContrast(*viewport, *text), 4.5);
        }
    }
    grabAtRealSize(pane, u"setup-agents-warnings.png"_s);
}

// Agent files come from other people and other programs: a long name, a long file name shown for a missing
// description and a long model id, none with a space, keep the row as wide as the list, with no bar to scroll it
// sideways; what does not show is in the tooltips.
TEST_F(SetupWindowTest, ALongAgentRowKeepsTheListsWidth) {
    const QString name = u"engineering-platform-infrastructure-team-work-reviewer"_s;
    const QString file = u"EngineeringPlatformInfrastructureTeamWork_Reviewer_ForTheQuarterlyPlanning_"_s
                         u"OfThePlatformInfrastructureTeam_2026_12_18.md"_s;
    const QString model =
        u"arn:aws:bedrock:us-east-1:123456789012:application-inference-profile/engineering-platform"_s;
    // There is no description, so the row shows the file name in its place, and that is the second
    // long text under test.
    writeFile(work.codeDir + u"/agents/"_s + file,
              (u"---\nname: "_s + name + u"\nmodel: "_s + model + u"\ntools: Read\n---\nReviews.\n"_s).toUtf8());
    AgentsPane pane(work, SetupKind::agents, services);
    pane.resize(960, 560);
    pane.show();
    QCoreApplication::processEvents();
    testsupport::expectNothingClipped(pane);
    grabAtRealSize(pane, u"setup-agents-long-row.png"_s);

    auto* list = child<QListWidget>(pane, u"files"_s);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    QListWidgetItem* item = nullptr;
    // Each item stores the path of its file, which the file name identifies.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString().endsWith(file))
            item = list->item(i);
    ASSERT_TRUE(item);
    EXPECT_LE(list->visualItemRect(item).width(), list->viewport()->width());
    QWidget* row = list->itemWidget(item);
    ASSERT_TRUE(row);
    QLabel* modelBadge = nullptr;
    // The badge for the tools has the same object name; the start of the model id tells the two
    // apart. If none matches, the pointer stays null and the loop below reports it.
    for (QLabel* badge : row->findChildren<QLabel*>(u"badge"_s))
        if (badge->text().startsWith(u"arn:"_s))
            modelBadge = badge;
    const struct {
        QLabel* label;
        QString whole;
    } parts[] = {
        {child<QLabel>(*row, u"rowName"_s), name}, {child<QLabel>(*row, u"rowSubtitle"_s), file}, {modelBadge, model}};
    for (const auto& part : parts) {
        ASSERT_TRUE(part.label) << part.whole.toStdString();
        SCOPED_TRACE(part.whole.toStdString());
        // Compared as std::string so that a failure prints the text in a readable form.
        EXPECT_EQ(part.label->toolTip().toStdString(), part.whole.toStdString());
        // The label's right edge, mapped to the viewport: the label itself has to end inside the
        // list, not merely be cut off by it.
        EXPECT_LE(part.label->mapTo(list->viewport(), QPoint(part.label->width(), 0)).x(), list->viewport()->width());
    }
}

// Two servers with opposite shapes: one has a very long key and a short form, the other a short
// key and three variables that make its form longer than the pane.
TEST_F(SetupWindowTest, LongServerNamesAreElidedAndAnotherServerStartsAtTheTopOfItsForm) {
    const QString longName = u"a-server-name-long-enough-to-run-past-the-edge-of-the-list-and-of-the-header-"_s
                             u"of-the-editor-on-the-right-as-well"_s;
    writeFile(mcpConfigURL(work, MCPTarget::code),
              QJsonDocument(QJsonObject{
                                {u"mcpServers"_s,
                                 QJsonObject{{longName, QJsonObject{{u"command"_s, u"npx"_s}}},
                                             {u"zeta"_s, QJsonObject{{u"command"_s, u"npx"_s},
                                                                     {u"env"_s, QJsonObject{{u"A"_s, u"1"_s},
                                                                                            {u"B"_s, u"2"_s},
                                                                                            {u"C"_s, u"3"_s}}}}}}},
                            })
                  .toJson());
    MCPPane pane(work, services);
    pane.resize(960, 480);
    pane.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(pane.editor().selection(), longName);

    auto* list = child<QListWidget>(pane, u"servers"_s);
    QList<QLabel*> names;
    for (QLabel* label : list->findChildren<QLabel*>(u"serverName"_s))
        names.append(label);
    // The editor's header is held to the same rules as the rows.
    names.append(child<QLabel>(pane, u"key"_s));
    for (QLabel* name : names) {
        // A row whose tooltip is not the long key belongs to "zeta" and need not be shortened. The
        // header is checked whatever its tooltip says.
        if (name->objectName() != u"key" && name->toolTip() != longName)
            continue;
        SCOPED_TRACE(name->objectName().toStdString());
        EXPECT_TRUE(name->text().contains(u'…')) << name->text().toStdString();
        // The shortened text has to fit its label, and the label has to end inside the pane.
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
        EXPECT_LE(name->mapTo(&pane, QPoint(name->width(), 0)).x(), pane.width());
    }
    grabAtRealSize(pane, u"setup-mcp-long-name.png"_s);

    list->item(1)->setSelected(true);
    ASSERT_EQ(pane.editor().selection(), u"zeta"_s);
    QScrollBar* scroll = child<QScrollArea>(pane, u"formScroll"_s)->verticalScrollBar();
    QCoreApplication::processEvents();
    // If the form did not scroll, its position would be 0 anyway and the last check would prove
    // nothing.
    ASSERT_GT(scroll->maximum(), 0) << "the form is taller than the pane";
    // At the very bottom, so that choosing the other server has a position to reset.
    scroll->setValue(scroll->maximum());
    list->item(0)->setSelected(true);
    ASSERT_EQ(pane.editor().selection(), longName);
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->value(), 0);
}

// A file that could not be saved is named once, from the home folder, then the reason.
TEST_F(SetupWindowTest, AFailedSaveNamesTheFileOnceFromTheHomeFolder) {
    const QString file = work.codeDir + u"/CLAUDE.md"_s;
    ConfigFilePane pane(work, ConfigFile::claudeMd(), services);
    pane.resize(960, 500);
    pane.show();
    // A folder where the file was: the write cannot replace it.
    files::removeItem(file);
    testsupport::makeFolder(file);
    QTest::keyClick(child<QPlainTextEdit>(pane, u"editor"_s), Qt::Key_X);
    click(child<QPushButton>(pane, u"save"_s));
    auto* message = child<QLabel>(pane, u"statusMessage"_s);
    ASSERT_TRUE(message);
    // The expected message below cuts the home folder off the front of the path, which makes sense
    // only if the path starts with it.
    ASSERT_TRUE(file.startsWith(testsupport::home() + u'/'));
    EXPECT_EQ(message->text(),
              u"Couldn't save: ~"_s + file.mid(testsupport::home().size()) + u": Filename refers to a directory"_s)
        << message->text().toStdString();
    grabAtRealSize(pane, u"setup-claude-md-save-failed.png"_s);
}

// A profile's name and a server's key may hold line breaks; the title bar, the list and the editor's header show each
// on one line, with the breaks as spaces, and the whole key in the tooltip.
TEST_F(SetupWindowTest, NamesWithLineBreaksShowOnOneLine) {
    // Written to the store before the window is built, so the title is right from the start and
    // not just after a change.
    Profile renamed = work;
    renamed.name = u"Work line one\nand two"_s;
    store.update(renamed);
    const QString key = u"line\none"_s;
    writeFile(mcpConfigURL(work, MCPTarget::code),
              QJsonDocument(QJsonObject{{u"mcpServers"_s, QJsonObject{{key, QJsonObject{{u"command"_s, u"npx"_s}}}}}})
                  .toJson());
    SetupWindow window(work.id, services);
    EXPECT_EQ(window.windowTitle(), u"Claude setup · Work line one and two"_s);

    MCPPane pane(work, services);
    pane.resize(960, 480);
    pane.show();
    QCoreApplication::processEvents();
    // The selection is the key with its line break in it: the spaces are for show, and edits go on
    // using the real key.
    ASSERT_EQ(pane.editor().selection(), key);
    QList<QLabel*> names = child<QListWidget>(pane, u"servers"_s)->findChildren<QLabel*>(u"serverName"_s);
    names.append(child<QLabel>(pane, u"key"_s));
    for (QLabel* name : names) {
        SCOPED_TRACE(name->objectName().toStdString());
        EXPECT_EQ(name->text(), u"line one"_s);
        EXPECT_EQ(name->toolTip(), key);
        // One and a half line heights leave room for one line but not for two: with a height of 16
        // the limit is 24, and two lines would need 32.
        EXPECT_LE(name->height(), name->fontMetrics().height() * 3 / 2) << "one line high";
    }
    grabAtRealSize(pane, u"setup-mcp-key-with-line-break.png"_s);
}

// Agent and command files, MCP servers and profile names come from other people and other programs: every pane shows
// what they hold as the characters it is, in labels, tooltips, menus and the status line, and loads nothing they name.
TEST_F(SetupWindowTest, MarkupInFilesServersAndNamesShowsAsText) {
    const QString sample = testsupport::markupSample(testsupport::home());
    // In single quotes, YAML takes the double quotes of the sample as they are.
    const QString yamlValue = u'\'' + sample + u'\'';
    Profile renamed = work;
    renamed.name = sample;
    store.update(renamed);
    // A second profile with the same markup for a name, so that menus which offer other profiles
    // show it too.
    Profile other = addProfile(u"Other"_s);
    other.name = sample;
    store.update(other);
    const QString agent = work.codeDir + u"/agents/markup.md"_s;
    writeFile(agent, (u"---\nname: "_s + yamlValue + u"\ndescription: "_s + yamlValue + u"\nmodel: "_s + yamlValue +
                      u"\n---\nBody.\n"_s)
                         .toUtf8());
    writeFile(work.codeDir + u"/commands/markup.md"_s,
              (u"---\ndescription: "_s + yamlValue + u"\n---\nBody.\n"_s).toUtf8());
    writeFile(
        mcpConfigURL(work, MCPTarget::code),
        QJsonDocument(QJsonObject{{u"mcpServers"_s,
                                   QJsonObject{{sample, QJsonObject{{u"command"_s, sample},
                                                                    {u"args"_s, QJsonArray{sample}},
                                                                    {u"env"_s, QJsonObject{{u"KEY"_s, sample}}}}}}}})
            .toJson());

    SetupWindow window(work.id, services);
    window.resize(960, 560);
    window.show();
    SetupSheet* sheet = sheetOf(window);
    ASSERT_TRUE(sheet);
    auto* picker = child<SegmentedPicker>(*sheet, u"tabs"_s);
    ASSERT_TRUE(picker);
    for (int i = 0; i < picker->count(); ++i) {
        SCOPED_TRACE(i);
        click(picker->segment(i));
        // Panes of earlier tabs must be gone before the window is searched, or their texts could
        // be counted with those of the current tab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (auto* agents = qobject_cast<AgentsPane*>(sheet->pane()); agents && i == 0)
            agents->editor().select(agent);
        QCoreApplication::processEvents();
        grabAtRealSize(window, u"setup-markup-tab-%1.png"_s.arg(i + 1));
        // The title bar and the header name the profile; the lists, the editor and the menus name the rest.
        EXPECT_GE(testsupport::expectShownAsText(window, sample), i < 3 ? 4 : 2);
        if (auto* mcp = qobject_cast<MCPPane*>(sheet->pane())) {
            ASSERT_EQ(mcp->editor().selection(), sample);
            // Removing the server puts its key into the status line, one more place for the markup
            // to appear, and the window is then checked again.
            mcp->editor().removeSelected();
            EXPECT_EQ(child<QLabel>(*mcp, u"statusMessage"_s)->text(), u"Removed “"_s + sample + u"”."_s);
            testsupport::expectShownAsText(window, sample);
        }
    }
}

// A file the MCP pane cannot read is never written from it: it says so, and offers no server to add.
TEST_F(SetupWindowTest, AnMCPFileThatCannotBeReadOffersNothingToAdd) {
    // Cut off in the middle of an object, as a half-written file would be.
    writeFile(mcpConfigURL(work, MCPTarget::code), "{\"mcpServers\": {\"github\": ");
    MCPPane pane(work, services);
    pane.resize(960, 480);
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.editor().unreadable());
    EXPECT_FALSE(child<QPushButton>(pane, u"add"_s)->isEnabled());
    // Several buttons may have this object name, so all of them are checked; none at all is fine
    // too.
    for (QPushButton* button : pane.findChildren<QPushButton*>(u"action"_s))
        EXPECT_FALSE(button->isVisibleTo(&pane)) << "an invitation to add a server is shown";
    // isVisibleTo() asks whether the widget would show if the pane did, so the answer does not
    // hinge on the pane's own state on the screen.
    EXPECT_TRUE(child<QWidget>(pane, u"unreadable"_s)->isVisibleTo(&pane));
    EXPECT_FALSE(child<QWidget>(pane, u"startWithPreset"_s)->isVisibleTo(&pane));
    EXPECT_TRUE(child<QLabel>(pane, u"statusMessage"_s)->isVisibleTo(&pane));
    grabAtRealSize(pane, u"setup-mcp-unreadable.png"_s);

    // Once the file reads, the pane offers to add again.
    writeFile(mcpConfigURL(work, MCPTarget::code), "{}");
    pane.editor().reload();
    EXPECT_TRUE(child<QPushButton>(pane, u"add"_s)->isEnabled());
    EXPECT_TRUE(child<QWidget>(pane, u"startWithPreset"_s)->isVisibleTo(&pane));
    EXPECT_TRUE(child<QWidget>(pane, u"emptyList"_s)->isVisibleTo(&pane));
}

// The section counts in the background, so its labels are polled until they show the expected
// number or the deadline passes.
TEST_F(SetupWindowTest, TheSummaryCountsFollowFilesAddedWhenAWindowIsActivated) {
    QWidget page;
    // Owned by the page, which stands on the stack and deletes it at the end of the test.
    auto* section = new SetupSection(work, &page);
    QSignalSpy requested(section, &SetupSection::openSetupRequested);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLabel>(*section, u"agents"_s)->text() == u"2"; },
                                quorvel::testsupport::hangDeadlineMs));
    // Read without waiting again: these counts have to arrive together with the one for agents.
    EXPECT_EQ(child<QLabel>(*section, u"commands"_s)->text(), u"1"_s);
    EXPECT_EQ(child<QLabel>(*section, u"mcp"_s)->text(), u"2"_s);
    testsupport::grabForReview(page, u"setup-section.png"_s);

    click(child<QPushButton>(*section, u"manage"_s));
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the profile's id, which is what tells its receiver whose setup to open.
    EXPECT_EQ(requested.first().first().toUuid(), work.id);

    writeFile(work.codeDir + u"/agents/new.md"_s, "---\nname: new\n---\n");
    QWidget other;
    other.show();
    // Writing the file does not have to update anything by itself. Activating any window of the
    // program is the cue to count again, and two agents become three.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLabel>(*section, u"agents"_s)->text() == u"3"; },
                                quorvel::testsupport::hangDeadlineMs));
}

// Agent files made to make a reader work without end: aliases merged into one another level after level, and a
// value of a hundred thousand blanks after a comma. The window, its list and the profile page's counts come up with
// them, each marked as Claude Code judges it, and the main thread goes on handling events.
TEST_F(SetupWindowTest, FilesMadeToStallAReaderLeaveTheWindowsFree) {
    // Each level merges the one below it as often as fan says: with a fan of 2, level 1 reads "<<:
    // [*a0, *a0]". The text grows by one short list per level, while a reader that follows every
    // alias multiplies its work by the fan each time: 12 levels of 8 come to 8^12, about 69
    // billion visits.
    const auto fanningMerges = [](int levels, int fan, const QByteArray& description) {
        QByteArray text = "---\na0: &a0 {x: 1}\n";
        for (int level = 1; level <= levels; ++level) {
            // This constructor makes a list of fan equal entries. It needs the round brackets;
            // braces would be taken as a list of elements.
            QByteArrayList aliases(fan, "*a" + QByteArray::number(level - 1));
            text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + "\n  <<: [" +
                    aliases.join(", ") + "]\n";
        }
        // The front matter itself merges the top level, so that judging the agent's own keys leads
        // into the whole chain.
        return text + "name: fan\n" + description + "<<: *a" + QByteArray::number(levels) + "\n---\nbody\n";
    };
    const QString agents = work.codeDir + u"/agents/"_s;
    writeFile(agents + u"fan-12x8.md"_s, fanningMerges(12, 8, "description: d\n"));
    // The same load without a description, since a missing key could send a reader through all the
    // merges in search of it.
    writeFile(agents + u"fan-12x8-no-description.md"_s, fanningMerges(12, 8, {}));
    writeFile(agents + u"fan-40x16.md"_s, fanningMerges(40, 16, "description: d\n"));
    writeFile(agents + u"blanks.md"_s,
              "---\nname: blanks\ndescription: ," + QByteArray(100'000, ' ') + "x\n---\nbody\n");

    QWidget page;
    auto* section = new SetupSection(work, &page);
    page.show();
    SetupWindow window(work.id, services);
    window.show();
    bool handled = false;
    // A timer of zero length fires as soon as the event loop gets its turn, so it stays unhandled
    // for as long as something blocks the main thread.
    QTimer::singleShot(0, [&] { handled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, quorvel::testsupport::hangDeadlineMs));
    // The fixture's two agents and the four files above make six: the heavy ones are counted as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLabel>(*section, u"agents"_s)->text() == u"6"; },
                                quorvel::testsupport::hangDeadlineMs));

    auto* pane = qobject_cast<AgentsPane*>(sheetOf(window)->pane());
    ASSERT_TRUE(pane);
    for (const AgentFile& item : pane->editor().items()) {
        // Of the six, blanks.md and reviewer.md are the two expected to load; planner.md and the
        // three fans must each carry a problem.
        const bool loads = item.url.endsWith(u"/blanks.md"_s) || item.url.endsWith(u"/reviewer.md"_s);
        EXPECT_EQ(!item.loadProblem, loads) << item.url.toStdString();
    }
}

} // namespace
