/*
 * Stands in for the setup views' file and name dialogs: each call appends what it was asked to one
 * log and returns at once with the answer the test stored beforehand.
 */
#pragma once

#include "windows/setup/setup_panels.h"

#include <QStringList>

#include <optional>

namespace quorvel::testsupport {

// File panels that answer from the test's script and record what they were asked.
class ScriptedPanels final : public SetupPanels {
public:
    QStringList chooseMarkdownFiles(QWidget*) override {
        asked.append(QStringLiteral("open"));
        return files;
    }
    std::optional<QString> chooseMarkdownSaveLocation(QWidget*, const QString& suggestedName) override {
        asked.append(QStringLiteral("save ") + suggestedName);
        return saveLocation;
    }
    std::optional<QString> askName(QWidget*, const QString& title, const QString&) override {
        asked.append(QStringLiteral("name ") + title);
        return name;
    }

    QStringList files;
    // Stays empty unless the test sets it, and an empty optional is then the panel's answer.
    std::optional<QString> saveLocation;
    std::optional<QString> name;
    QStringList asked;
};

} // namespace quorvel::testsupport
