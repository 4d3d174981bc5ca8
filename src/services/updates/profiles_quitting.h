#pragma once

#include <QStringList>

namespace quorvel {

class AppSettings;
class Engine;
class ProfileStore;

// The names of the running profiles, in the user's order, that quit when the app quits: none while the user keeps
// them open.
QStringList profilesQuittingWithApp(const AppSettings& settings, const ProfileStore& store, const Engine& engine);

} // namespace quorvel
