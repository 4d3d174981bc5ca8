#pragma once

#include "windows/main/import/import_controller.h"

#include "data_fixture.h"
#include "fake_engine_access.h"
#include "fake_menu_bar_services.h"
#include "fake_prompter.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel::testsupport {

// The import controller over the data fixture, with a fake engine, account addresses, questions and folder panel.
class ImportFixture : public DataFixture {
protected:
    CopyRunner runner{progress};
    ProfileData data{store, runner, clock};
    FakeEngineAccess engine;
    FakeAccountEmails emails;
    FakePrompter prompter;
    // What the folder panel hands back; none plays a cancelled panel.
    std::optional<QString> chosenFolder;
    QStringList panelsShown;
    std::unique_ptr<ImportController> controller;

    QString appSupport = home() + QStringLiteral("/Library/Application Support");
    QString defaultDesktop = appSupport + QStringLiteral("/Claude");
    QString defaultCode = home() + QStringLiteral("/.claude");

    // The controller over the folders as the test left them.
    ImportController& make() {
        controller = std::make_unique<ImportController>(
            store, data, progress, engine, emails, prompter, [this](const QString& directory, const QString& message) {
                panelsShown.append(directory + QStringLiteral(" | ") + message);
                return chosenFolder;
            });
        return *controller;
    }

    ImportCandidate defaultCandidate() { return makeCandidate(QStringLiteral("Default"), defaultDesktop, defaultCode); }

    static QStringList names(const QList<ImportCandidate>& candidates) {
        QStringList result;
        for (const ImportCandidate& candidate : candidates)
            result.append(candidate.name);
        return result;
    }
};

} // namespace quorvel::testsupport
