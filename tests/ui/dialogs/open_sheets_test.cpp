/*
 * Checks that endOpenSheets() rejects a window-modal dialog but leaves a non-modal one open,
 * though both have a parent window and are showing.
 */
#include "ui/dialogs/open_sheets.h"

#include <QDialog>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(OpenSheets, OnlyWindowModalDialogsOverAWindowAreEnded) {
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    QWidget otherWindow;
    otherWindow.show();
    auto* panel = new QDialog(&otherWindow);
    panel->setWindowModality(Qt::NonModal);
    panel->show();
    // Hiding alone would not emit this signal, so it shows the sheet ended as a cancelled dialog.
    QSignalSpy rejected(sheet, &QDialog::rejected);

    endOpenSheets();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_TRUE(panel->isVisible()) << "only sheets are ended";
}

} // namespace
} // namespace quorvel
