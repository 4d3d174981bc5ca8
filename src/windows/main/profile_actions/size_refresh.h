#pragma once

#include <functional>

namespace quorvel {

struct Profile;

// Measures the profile's folders again for the page that shows them and calls done once both sizes are in.
using SizeRefresh = std::function<void(const Profile& profile, std::function<void()> done)>;

} // namespace quorvel
