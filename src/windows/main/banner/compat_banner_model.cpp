/*
 * Compares the installed version with the tested one and decides which warning, if any, is due. A
 * status becomes a key, the key is checked against the stored dismissal, and the banner's texts
 * are built from the key alone. A repeating timer takes the status again, and bannerChanged goes
 * out when the status or the dismissal changes. Listeners then call banner() for the current
 * answer, as the signal carries none.
 */
#include "windows/main/banner/compat_banner_model.h"

#include "platform/desktop_services.h"
#include "platform/preferences_domain.h"
#include "platform/timer_scheduler.h"
#include "runtime/claude/claude_locator.h"

#include <QUrl>

namespace quorvel {

using namespace Qt::StringLiterals;

CompatBannerModel::Banner CompatBannerModel::Banner::forKey(const QString& key) {
    Banner banner;
    banner.key = key;
    banner.older = key.startsWith(u"older-"_s);
    // Everything after the first hyphen, so a version with hyphens stays whole: "newer-1.2-beta"
    // gives "1.2-beta".
    banner.version = key.section(u'-', 1);
    const QString download = QString::fromLatin1(claudeDownloadURL);
    if (banner.older) {
        banner.title = u"Claude %1 is older than Quorvel supports"_s.arg(banner.version);
        banner.body = u"Your Claude is older than the version Quorvel has been tested with. Profile copies of older "
                      u"versions may not start. Update Claude to the latest version (%1), then Quorvel refreshes your "
                      u"profiles."_s.arg(download);
    } else {
        banner.title = u"Claude %1 isn't verified with this Quorvel yet"_s.arg(banner.version);
        banner.body = u"Claude was updated to a version newer than the one Quorvel has been tested with. Updating "
                      u"Claude can make profiles crash, close right after starting, or stop working until a new "
                      u"Quorvel release supports it. Updating is at your own risk; otherwise wait for the Quorvel "
                      u"update."_s;
    }
    banner.footer = u"Quorvel has been tested with Claude up to %1."_s.arg(Compat::testedVersion);
    return banner;
}

// The status is read through m_services, not the moved-from parameter; this relies on m_services
// being declared before m_status.
CompatBannerModel::CompatBannerModel(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_status(Compat::statusFor(m_services.installedVersion())) {
    scheduleRefresh();
}

// Defined here because the header only declares ScheduledTimer, and unique_ptr needs the complete
// type to delete it.
CompatBannerModel::~CompatBannerModel() = default;

QString CompatBannerModel::dismissed() const {
    return m_services.defaults.value(dismissedKey).toString();
}

std::optional<CompatBannerModel::Banner> CompatBannerModel::banner() const {
    const auto key = keyOf(m_status);
    // Only the last dismissed key is stored, so after dismissing one version and then another, the
    // first would warn again if it came back.
    if (!key || *key == dismissed())
        return std::nullopt;
    return Banner::forKey(*key);
}

void CompatBannerModel::refresh() {
    update(Compat::statusFor(m_services.installedVersion()));
}

void CompatBannerModel::dismiss(const QString& key) {
    if (key == dismissed())
        return;
    try {
        m_services.defaults.setValue(dismissedKey, key);
    } catch (const std::exception&) {
        // Without a writable defaults file the banner stays; the next dismissal tries again.
        return;
    }
    // Sent after the key is stored, so that a listener asking for banner() at once gets none.
    emit bannerChanged();
}

void CompatBannerModel::openDownloadPage() {
    m_services.desktop.openUrl(QUrl(QString::fromLatin1(claudeDownloadURL)));
}

// Joins the side and the version, as in "older-1.2". The prefix must match what forKey looks for,
// and changing the format would make stored dismissals stop matching.
std::optional<QString> CompatBannerModel::keyOf(const Compat::Status& status) {
    switch (status.kind()) {
    case Compat::Status::Kind::older:
        return u"older-"_s + status.version();
    case Compat::Status::Kind::newer:
        return u"newer-"_s + status.version();
    case Compat::Status::Kind::ok:
        break;
    }
    return std::nullopt;
}

void CompatBannerModel::scheduleRefresh() {
    // Each run schedules the next after its check is done, so the wait counts from the end of the
    // check.
    m_timer = m_services.timers.schedule(refreshSeconds, [this] {
        refresh();
        scheduleRefresh();
    });
}

void CompatBannerModel::update(const Compat::Status& status) {
    // Most checks find the same version; stopping here spares listeners a signal at every tick.
    if (status == m_status)
        return;
    m_status = status;
    emit bannerChanged();
}

} // namespace quorvel
