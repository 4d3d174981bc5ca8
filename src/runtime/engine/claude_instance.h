#pragma once

namespace quorvel {

struct RunningApplication;

// Whether the application is the installed Claude or a profile's app copy: the only applications the engine
// watches, maps to profiles and sends sign-in links to. One without a bundle identifier never is.
bool isClaudeInstance(const RunningApplication& app);

// Whether the application runs its bundle's main program: the executable its Info.plist names or, for a profile's
// app copy, the Claude its launch script hands over to. Any other program of the bundle is a helper (a crash reporter
// that Claude started on its own, say), never an application. One whose program is not known, or whose bundle cannot
// be read, counts as running it. Reads the bundle.
bool runsMainProgram(const RunningApplication& app);

} // namespace quorvel
