#pragma once

#include "windows/setup/setup_panels.h"
#include "windows/setup/setup_services.h"

#include "fake_prompter.h"
#include "recording_desktop_services.h"
#include "setup_fixture.h"

#include <QList>
#include <QStringList>

namespace quorvel::testsupport {

// File panels that answer from the test's script and record what they were asked.
class ScriptedPanels final : public SetupPanels {
public:
    QStringList chooseMarkdownFiles(QWidget*) override {
        asked.append(QStringLiteral("open"));
        return files;
    }
    std::optional<QString> chooseMarkdownSaveLocation(QWidget*, const QString& suggestedName) override {
        asked.append(QStringLiteral("save ") + suggestedName);
        return saveLocation;
    }
    std::optional<QString> askName(QWidget*, const QString& title, const QString&) override {
        asked.append(QStringLiteral("name ") + title);
        return name;
    }

    QStringList files;
    std::optional<QString> saveLocation;
    std::optional<QString> name;
    QStringList asked;
};

// Profiles in a store of the test's own, and the services the setup views take, all fakes.
class SetupWindowFixture : public SetupFixture {
protected:
    FakePrompter prompter;
    ScriptedPanels panels;
    RecordingDesktopServices desktop;
    SetupServices services{store, prompter, panels, desktop};
};

} // namespace quorvel::testsupport
