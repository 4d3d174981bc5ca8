// Types into the CLAUDE.md editor of the setup window with a 50 MB file and with a 1 KB one, and compares the cost of
// one keystroke: typing must cost the same whatever the size of the file.

#include "bench_report.h"

#include "profiles/profile_store.h"
#include "setup/config/config_file.h"
#include "windows/setup/config_file_pane.h"
#include "windows/setup/setup_services.h"

#include "fake_clock.h"
#include "fake_prompter.h"
#include "hook_recorder.h"
#include "recording_desktop_services.h"
#include "scripted_panels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUuid>

#include <cstdio>

using namespace quorvel;

namespace {

// Key presses in one timed sample; the reported times are divided by it.
constexpr int keystrokes = 20;

// Writes exactly size bytes of numbered lines. For 1,024 bytes, 19 lines make 1,073, and the
// resize cuts the last one short.
void writeClaudeMd(const QString& codeDir, qsizetype size) {
    QDir().mkpath(codeDir);
    QByteArray content;
    // The last line overshoots size by less than 100 bytes, so the buffer never has to grow.
    content.reserve(size + 100);
    for (int line = 0; content.size() < size; ++line)
        content += "Line " + QByteArray::number(line) + ": keep answers short, cite the files you changed.\n";
    content.resize(size);
    QFile file(codeDir + QStringLiteral("/CLAUDE.md"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
}

// The editor of a pane over the profile's CLAUDE.md, shown, with the cursor in the middle of the text.
QPlainTextEdit* editorOf(ConfigFilePane& pane) {
    pane.resize(960, 500);
    pane.show();
    auto* editor = pane.findChild<QPlainTextEdit*>(QStringLiteral("editor"));
    QTextCursor cursor = editor->textCursor();
    // The middle leaves as much text after the cursor as before it, so work that depends on either
    // part shows in the timing.
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    // Handles the events queued by showing the pane and moving the cursor now, so that the first
    // timed keystroke does not pay for them.
    QCoreApplication::processEvents();
    return editor;
}

void type(QPlainTextEdit* editor) {
    for (int i = 0; i < keystrokes; ++i) {
        QTest::keyClick(editor, Qt::Key_X);
        // Work that a key press only queues, such as repainting, runs here and so counts towards
        // its cost.
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Both variables must be set before QApplication is made: the platform plugin is chosen there,
    // and no display is needed with this one.
    qputenv("HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
    testsupport::HookRecorder recorder;
    ProfileStore store(home.filePath(QStringLiteral("data/profiles.json")), home.filePath(QStringLiteral("Profiles")),
                       clock, recorder.hooks);
    // The file is on disk before a pane is opened over it. The profile itself is not added to the
    // store.
    const auto profile = [&](const QString& name, qsizetype size) {
        Profile result;
        result.id = QUuid::createUuid();
        result.name = name;
        result.codeDir = home.filePath(name);
        writeClaudeMd(result.codeDir, size);
        return result;
    };
    const Profile large = profile(QStringLiteral("large"), 50 << 20);
    const Profile small = profile(QStringLiteral("small"), 1 << 10);

    testsupport::FakePrompter prompter;
    testsupport::ScriptedPanels panels;
    testsupport::RecordingDesktopServices desktop;
    const SetupServices services{store, prompter, panels, desktop};
    ConfigFilePane largePane(large, ConfigFile::claudeMd(), services);
    ConfigFilePane smallPane(small, ConfigFile::claudeMd(), services);
    QPlainTextEdit* largeEditor = editorOf(largePane);
    QPlainTextEdit* smallEditor = editorOf(smallPane);

    // Each sample is 20 key presses, so five rounds send 100 to each editor. Both texts are edited
    // in place and not reset between samples.
    const bench::SideBySide seconds = bench::medianSecondsSideBySide(
        5, [&] { type(largeEditor); }, [&] { type(smallEditor); });
    // A ratio near 1 means the size of the file does not matter. The exit code tells only whether
    // both sides were measured, not whether the ratio is good.
    return bench::report(QStringLiteral("one keystroke in a 50 MB CLAUDE.md against one in a 1 KB file"),
                         seconds.ours / keystrokes, seconds.floor / keystrokes)
               ? 0
               : 1;
}
