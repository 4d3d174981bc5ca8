#pragma once

#include <QUuid>

#include <functional>
#include <memory>

namespace quorvel {

class ProfilePageView;
class WindowRouter;
struct AppWindowServices;
struct ProfilePageServices;

// One profile's page over the app's shared objects, with the actions of the Dock, the launcher, the copies,
// duplicating, replacing, removing and deleting the source wired to its controls, and the setup summary opening the
// router's setup window. onGone runs once the page has removed its profile.
std::unique_ptr<ProfilePageView> createProfilePage(const QUuid& profileId, std::function<void()> onGone,
                                                   WindowRouter& router, ProfilePageServices services);

// The page's work as the app does it, with the desktop and the terminal the app was given.
ProfilePageServices appProfilePageServices(const AppWindowServices& app);

} // namespace quorvel
