#pragma once

#include "windows/setup/setup_services.h"

#include "fake_prompter.h"
#include "recording_desktop_services.h"
#include "scripted_panels.h"
#include "setup_fixture.h"

#include <QList>
#include <QStringList>

namespace quorvel::testsupport {

// Profiles in a store of the test's own, and the services the setup views take, all fakes.
class SetupWindowFixture : public SetupFixture {
protected:
    FakePrompter prompter;
    ScriptedPanels panels;
    RecordingDesktopServices desktop;
    SetupServices services{store, prompter, panels, desktop};
};

} // namespace quorvel::testsupport
