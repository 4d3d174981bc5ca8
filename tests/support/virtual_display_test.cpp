#include "tray_host.h"
#include "virtual_display.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace quorvel::testsupport;

namespace {

// Two displays of one test, as two tests running at once have: each on a number of its own far above those other
// programs take, each answering until its own server ends, and the end of one leaves the other alone.
TEST(VirtualDisplayTest, EachDisplayHasANumberOfItsOwnAndAnswersUntilItsServerEnds) {
    VirtualDisplay first;
    VirtualDisplay second;
    ASSERT_FALSE(first.name().isEmpty());
    ASSERT_FALSE(second.name().isEmpty());
    EXPECT_NE(first.name(), second.name());
    for (const VirtualDisplay* display : {&first, &second}) {
        EXPECT_GE(display->name().mid(1).toInt(), 1000) << display->name().constData();
        EXPECT_TRUE(display->answers()) << display->name().constData();
    }

    first.crash();
    EXPECT_FALSE(first.answers());
    EXPECT_TRUE(second.answers());
}

// A tray host is started only on a display that still answers, and says why it did not start otherwise.
TEST(VirtualDisplayTest, ATrayHostStartsOnADisplayThatAnswersOnly) {
    VirtualDisplay display;
    ASSERT_TRUE(display.answers());
    {
        const TrayHost host(display);
        EXPECT_TRUE(host.isReady());
    }

    display.crash();
    // The failure is caught outside this function's frame: what it uses must not live in it.
    static const VirtualDisplay* crashed = nullptr;
    static bool ready = true;
    crashed = &display;
    EXPECT_NONFATAL_FAILURE(ready = TrayHost(*crashed).isReady(), "no longer answers");
    EXPECT_FALSE(ready);
}

} // namespace
