#pragma once

// The app's shared objects (its store, settings, engine and the rest reached through `shared()`) are made once per
// process, in the home of that moment, and outlive the test that made them. A test of them must be the only test of
// its process, as it is when ctest runs it. Begin such a test with
//
//     if (ranInOwnProcess())
//         return;
//
// When this process runs that test alone, the call gives false and the test goes on here. Otherwise it runs the test
// again in a child process of this program that runs it alone, fails the test with the child's output when the child
// fails, and gives true.
namespace quorvel::testsupport {

bool ranInOwnProcess();

} // namespace quorvel::testsupport
