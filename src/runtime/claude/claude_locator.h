#pragma once

#include "platform/app_registry.h"
#include "runtime/shell/login_shell.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Finding the installed Claude Desktop app and the Claude Code tool. Nothing is cached: every call looks again.
namespace quorvel {

inline constexpr char claudeBundleIdentifier[] = "com.anthropic.claudefordesktop";
inline constexpr char claudeFallbackAppPath[] = "/Applications/Claude.app";
// Where Claude Desktop is downloaded; the same address wherever the app names or opens it.
inline constexpr char claudeDownloadURL[] = "https://claude.ai/download";

// The first registered Claude outside the app-copy folder, else the fallback path when something is there.
std::optional<QString> claudeAppURL(const AppRegistry& registry = AppRegistry(),
                                    const QString& fallbackPath = QString::fromLatin1(claudeFallbackAppPath));

// Short version, "+" and build ("0" when the build is missing); none without a short version text.
std::optional<QString> appVersion(const QString& bundlePath);

// One text that changes whenever any file of the bundle does, its version or not: an update that writes the bundle
// file by file moves it at each file. Walks the whole bundle without reading its files, so it belongs off the main
// thread where the bundle may be large. Empty when the bundle cannot be read.
QString appStamp(const QString& bundlePath);

// The bundle's first ".icns" resource in the order the folder lists them.
std::optional<QString> appIconFile(const QString& bundlePath);

// The usual install places of the `claude` tool, in the order they are tried.
QStringList claudeCLICandidates();

// The `claude` tool: the first candidate that is an executable file, else the executable file the user's login shell
// names for it; a shell that does not answer within the time limit finds nothing.
std::optional<QString> claudeCLIPath(std::chrono::milliseconds shellTimeLimit = loginShellTimeLimit,
                                     const QStringList& candidates = claudeCLICandidates());

} // namespace quorvel
