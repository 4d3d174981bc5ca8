#pragma once

#include <QString>

#include <functional>

namespace quorvel::bench {

// A home as a user's would be when the app starts: Claude installed (the test fixture) and three profiles.
void prepareAppHome(const QString& home);

// Runs measure in a temporary home prepared as above, with the count given as the first argument (at least 1, or
// defaultCount), then ends every process the benchmark left behind; gives measure's exit status.
int measureInAppHome(int argc, char* argv[], int defaultCount, const std::function<int(int count)>& measure);

} // namespace quorvel::bench
