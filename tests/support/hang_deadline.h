#pragma once

namespace quorvel::testsupport {

// How long a test waits for an event before it takes itself for hung. Only a test that hangs ever reaches it, so it
// is long: the suite runs beside a full CPU load and slowed by the sanitizers. Well below ctest's limit per test, so
// that the test fails on the wait that hung rather than being killed.
inline constexpr int hangDeadlineMs = 60000;

} // namespace quorvel::testsupport
