#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// What a YAML 1.2 reader with the core schema finds at the top of a text that should hold one document.
struct YamlTopLevel {
    // Why the text is not one well-formed document: the reader's first complaint, with the line (counted from 1)
    // where it stopped.
    std::optional<QString> error;
    std::optional<int> errorLine;
    bool isMapping = false;
    // Each asked key the top mapping holds (directly or through a << merge): its text when the value is a string,
    // none when it is anything else (null, a boolean, a number, a list or a map). The last of repeated keys counts.
    QHash<QString, std::optional<QString>> strings;
};

YamlTopLevel readYamlTopLevel(const QByteArray& yaml, const QStringList& keys);

} // namespace quorvel
