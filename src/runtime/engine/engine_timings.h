#pragma once

#include <chrono>

namespace quorvel {

// Every wait of the engine, in one place so that tests can shorten them.
struct EngineTimings {
    // The repeating refresh.
    std::chrono::milliseconds refreshInterval{3000};
    // A stray copy younger than this is ended at once rather than asked to quit.
    std::chrono::milliseconds youngStray{30000};
    // After ending a stray, how often and how far apart to look whether it is gone before reopening the profile.
    int strayChecks = 40;
    std::chrono::milliseconds strayCheckInterval{250};
    // How long after a launch the live process is checked.
    std::chrono::milliseconds verifyDelay{2500};
    // After asking a profile to quit for a restart, how often and how far apart to look whether it is gone.
    int restartChecks = 60;
    std::chrono::milliseconds restartCheckInterval{250};
    // An update of the installed Claude writes it file by file: its app copies are made from it once no file of it
    // has changed for this long.
    std::chrono::milliseconds claudeStillFor{5000};
};

} // namespace quorvel
