#pragma once

namespace quorvel {

struct RunningApplication;

// Whether the application is the installed Claude or a profile's app copy: the only applications the engine
// watches, maps to profiles and sends sign-in links to. One without a bundle identifier never is.
bool isClaudeInstance(const RunningApplication& app);

} // namespace quorvel
