#pragma once

#include <QString>

#include <optional>

// The installed Claude against the version this app was tested with.
namespace quorvel::Compat {

inline const QString testedVersion = QStringLiteral("5.1231.2");

class Status final {
public:
    enum class Kind { older, newer, ok };

    static Status older(const QString& installed) { return Status(Kind::older, installed); }
    static Status newer(const QString& installed) { return Status(Kind::newer, installed); }
    static Status ok() { return Status(Kind::ok, {}); }

    Kind kind() const { return m_kind; }
    // The installed version an older or newer status carries.
    QString version() const { return m_version; }

    friend bool operator==(const Status&, const Status&) = default;

private:
    Status(Kind kind, const QString& version) : m_kind(kind), m_version(version) {}

    Kind m_kind;
    QString m_version;
};

// The short version of the installed Claude.
std::optional<QString> installedVersion();
// The installed Claude's version for display: "5.1231.2 (build 27)", or the short version alone.
std::optional<QString> installedDisplay();
// The installed Claude's status; no Claude counts as compatible.
Status status();

// The rules behind the three above, for an app version text ("short+build") and an installed short version.
std::optional<QString> shortVersion(const QString& appVersion);
std::optional<QString> displayVersion(const QString& appVersion);
Status statusFor(const std::optional<QString>& installed);

} // namespace quorvel::Compat
