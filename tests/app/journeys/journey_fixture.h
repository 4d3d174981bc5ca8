#pragma once

#include "app/shell/app_shell.h"
#include "app/shell/window_router.h"
#include "app/wiring/app_windows.h"
#include "platform/prompter.h"
#include "profiles/profile.h"
#include "services/profile_services/account_info_emails.h"
#include "services/profile_services/engine_runner.h"

#include "fake_menu_bar_services.h"
#include "hang_deadline.h"
#include "recording_desktop_services.h"
#include "scripted_panels.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorvel::testsupport {

// Answers each question with the first of its buttons whose title starts with the next queued answer, as a user
// reading the dialog would; an empty queue, or no such button, cancels.
class ButtonPrompter final : public Prompter {
public:
    int ask(const AlertRequest& request) override {
        asked.append(request);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        for (int index = 0; index < request.buttons.size(); ++index) {
            if (!answer.isEmpty() && request.buttons.at(index).startsWith(answer))
                return index;
        }
        return request.cancelButton;
    }

    QStringList answers;
    QList<AlertRequest> asked;
};

// The app's windows built by the app's own wiring over its shared store, engine, settings and sync in the test's
// home, with the fixture Claude installed. Only the system's edge is faked: the desktop, the terminal, the Dock
// restart, keeping the machine awake, quitting the app and the questions a dialog would ask. Each test starts with
// no profiles, no open windows and nothing running, and leaves it so.
//
// The shared objects keep the home they were made in for the life of the process, so a journey must be the only
// test of its process. When other tests share it, SetUp runs the journey again in a child process of its own and
// builds nothing here; the journey, and every fixture that adds to SetUp, then stops at once:
//
//     if (ranElsewhere())
//         return;
class JourneyTest : public ::testing::Test {
protected:
    JourneyTest();
    ~JourneyTest() override;

    void SetUp() override;
    bool ranElsewhere() const { return !m_app; }

    // Adds a profile with fresh folders to the shared store and saves it.
    Profile addProfile(const QString& name);
    // The stored profile as it is now.
    std::optional<Profile> stored(const QUuid& id) const;
    // Waits until the engine sees the profile run.
    bool waitUntilRunning(const Profile& profile, int timeoutMs = hangDeadlineMs);
    bool waitUntilQuit(const Profile& profile, int timeoutMs = hangDeadlineMs);
    // The open window under that key; fails the test when it is not open and shown.
    QWidget* openWindow(const QString& key);

    Engine& engine();
    FakeKeepAwake& keepAwake();
    RecordingDesktopServices& desktop();
    ButtonPrompter& prompter();
    ScriptedPanels& setupPanels();
    // The folders the import flows' folder chooser gives, one per question; an empty list cancels.
    QStringList& chosenFolders();
    // What reached the edge: "terminal <name>", "restartDock", "quitApp", "choose folder <message>".
    QStringList& edge();
    const AppWindowServices& services();
    WindowRouter& router();

private:
    struct App;
    std::unique_ptr<App> m_app;
};

} // namespace quorvel::testsupport
