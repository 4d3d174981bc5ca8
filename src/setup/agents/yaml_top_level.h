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
    // The document is well formed, but its aliases add more than aliasedValueLimit values, or an alias lies inside
    // what it names: nothing else is read.
    bool aliasesFanOut = false;
    // How many times the reading looked at a node: a few times each at most, however the aliases fan out.
    qsizetype visitedNodes = 0;
};

// The most values aliases may add to a document, each alias counting as a copy of what it names (merged ones
// included). Claude Code loads no agent whose front matter's aliases fan out so, nor one with an alias inside what it
// names; its own limit is not a plain count, and this one lies between the shapes it loads and those it refuses.
inline constexpr qsizetype aliasedValueLimit = 100'000;

YamlTopLevel readYamlTopLevel(const QByteArray& yaml, const QStringList& keys);

} // namespace quorvel
