#include "ui/requests/ui_requests.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Views redraw on every change signal, and the sheet is shown while the edit request is set: a request repeated for
// the same profile must not look like a new one, and each field signals only for itself.
TEST(UIRequests, SignalOnlyRealChangesOfTheirOwnField) {
    UIRequests requests;
    QSignalSpy edits(&requests, &UIRequests::editIDChanged);
    QSignalSpy removals(&requests, &UIRequests::removeIDChanged);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();

    requests.setEditID(first);
    requests.setEditID(first);
    EXPECT_EQ(edits.count(), 1);
    requests.setEditID(second);
    EXPECT_EQ(requests.editID(), second);
    requests.setEditID(std::nullopt);
    requests.setEditID(std::nullopt);
    EXPECT_EQ(edits.count(), 3);
    EXPECT_EQ(requests.editID(), std::nullopt);
    EXPECT_EQ(removals.count(), 0);

    requests.setRemoveID(first);
    EXPECT_EQ(requests.removeID(), first);
    requests.setRemoveID(std::nullopt);
    EXPECT_EQ(removals.count(), 2);
    EXPECT_EQ(edits.count(), 3);
}

} // namespace
} // namespace quorvel
