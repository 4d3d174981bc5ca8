#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

// A Dock preferences file in the test home. No Dock runs unless a test starts one, as on a machine without a Dock.
class DockTest : public ::testing::Test {
public:
    static QString dockPlistPath();
    // Writes "persistent-apps" as a binary property list, beside a few other keys the Dock keeps.
    static void writeDock(const QVariantList& tiles);
    static QVariantList dockOnDisk();
    static QVariantMap dockDomainOnDisk();
    // A tile as the Dock itself writes it, with keys this app never sets.
    static QVariantMap foreignTile(const QString& appPath, const QString& label);
    // The names in "DockBackups", sorted.
    static QStringList backupNames();
    static QVariantList backupContent(const QString& name);

protected:
    void TearDown() override;
};
