#pragma once

#include "platform/property_list.h"
#include "services/updates/update_manager.h"
#include "services/updates/updater.h"
#include "test_home.h"

#include <QList>

namespace quorvel::testsupport {

// An updater whose values the test sets and reports; it records what it was asked to do.
class FakeUpdater final : public Updater {
public:
    bool canCheckForUpdates() const override { return can; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automaticRequests.append(on); }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return last; }
    void checkForUpdates() override { ++checks; }

    void reportCanCheck(bool value) {
        can = value;
        emit canCheckForUpdatesChanged(value);
    }
    void reportAutomatic(bool value) {
        automatic = value;
        emit automaticallyChecksForUpdatesChanged(value);
    }

    bool can = true;
    bool automatic = false;
    std::optional<QDateTime> last;
    int checks = 0;
    QList<bool> automaticRequests;
};

// An information property list in the temporary home with these entries.
inline QString writeInfo(const QVariantMap& entries) {
    const QString path = home() + QStringLiteral("/Quorvel.app/Contents/Info.plist");
    makeFolder(home() + QStringLiteral("/Quorvel.app/Contents"));
    plist::writeFile(path, entries, plist::Format::Xml);
    return path;
}

// A manager over that property list whose updater, when one is made, is a fake with these starting values.
struct ManagedFakeUpdater {
    struct Initial {
        bool can = true;
        bool automatic = false;
        std::optional<QDateTime> last;
    };

    ManagedFakeUpdater() = default;
    explicit ManagedFakeUpdater(Initial initial) : m_initial(std::move(initial)) {}

    UpdateManager::UpdaterFactory factory() {
        return [this](UpdaterDelegate& given, const UpdateConfiguration& configuration) -> std::unique_ptr<Updater> {
            auto made = std::make_unique<FakeUpdater>();
            made->can = m_initial.can;
            made->automatic = m_initial.automatic;
            made->last = m_initial.last;
            updater = made.get();
            delegate = &given;
            publicKey = configuration.publicKey;
            return made;
        };
    }

    FakeUpdater* updater = nullptr;
    UpdaterDelegate* delegate = nullptr;
    QString publicKey;

private:
    Initial m_initial;
};

} // namespace quorvel::testsupport
