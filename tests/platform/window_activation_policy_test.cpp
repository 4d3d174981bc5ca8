#include "platform/linux/window_activation_policy.h"

#include <QWindow>

#include <gtest/gtest.h>

using namespace quorvel;
using Policy = ActivationPolicy::Policy;

namespace {

TEST(WindowActivationPolicy, AccessoryKeepsOrdinaryWindowsOutOfTheTaskbar) {
    WindowActivationPolicy policy;
    QWindow shown;
    shown.show();
    QWindow dialog;
    dialog.setFlags(Qt::Dialog | Qt::WindowTitleHint);

    policy.setPolicy(Policy::accessory);
    EXPECT_EQ(shown.type(), Qt::Tool);
    EXPECT_EQ(dialog.type(), Qt::Dialog);

    // A window shown later gets the same treatment, before it is mapped; its other flags stay.
    QWindow later;
    later.setFlags(Qt::Window | Qt::FramelessWindowHint);
    later.show();
    EXPECT_EQ(later.type(), Qt::Tool);
    EXPECT_TRUE(later.flags().testFlag(Qt::FramelessWindowHint));

    policy.setPolicy(Policy::regular);
    EXPECT_EQ(shown.type(), Qt::Window);
    EXPECT_EQ(later.type(), Qt::Window);
    EXPECT_TRUE(later.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.type(), Qt::Dialog);

    // Tool windows of the app's own making are left alone.
    QWindow tool;
    tool.setFlags(Qt::Tool);
    policy.setPolicy(Policy::accessory);
    policy.setPolicy(Policy::regular);
    EXPECT_EQ(tool.type(), Qt::Tool);
}

} // namespace
