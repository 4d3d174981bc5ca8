#include "setup/agents/yaml_top_level.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <libfyaml.h>

#include <algorithm>
#include <memory>

namespace quorvel {
namespace {

struct DiagDeleter {
    void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};
struct ParserDeleter {
    void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};

// A document goes back to the parser that made it.
struct DocumentDeleter {
    fy_parser* parser;
    void operator()(fy_document* document) const { fy_parse_document_destroy(parser, document); }
};
using Document = std::unique_ptr<fy_document, DocumentDeleter>;

struct Complaint {
    std::optional<QString> text;
    std::optional<int> line;
};

// The reader reports "<source>:<line>:<column>: error: <message>"; only the first report is kept.
void keepFirstComplaint(fy_diag*, void* user, const char* buffer, size_t length) {
    auto* complaint = static_cast<Complaint*>(user);
    if (complaint->text)
        return;
    const QString report = QString::fromUtf8(buffer, qsizetype(length)).trimmed();
    static const QRegularExpression shape(QStringLiteral("^.*?:(\\d+):\\d+: *(?:error: *)?(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(report);
    if (match.hasMatch()) {
        complaint->line = match.captured(1).toInt();
        complaint->text = match.captured(2).section(u'\n', 0, 0).trimmed();
    } else {
        complaint->text = report.section(u'\n', 0, 0);
    }
}

QString scalarText(fy_node* node) {
    size_t length = 0;
    const char* text = fy_node_get_scalar(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

QString tagOf(fy_node* node) {
    size_t length = 0;
    const char* tag = fy_node_get_tag(node, &length);
    return tag ? QString::fromUtf8(tag, qsizetype(length)) : QString();
}

// The plain spellings the core schema resolves to null, a boolean or a number; everything else plain is text.
bool coreSchemaTakesAsOtherThanString(const QString& plain) {
    static const QRegularExpression special(
        QStringLiteral("^(?:|~|null|Null|NULL|true|True|TRUE|false|False|FALSE"
                       "|[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+"
                       "|[-+]?(?:\\.[0-9]+|[0-9]+(?:\\.[0-9]*)?)(?:[eE][-+]?[0-9]+)?"
                       "|[-+]?\\.(?:inf|Inf|INF)|\\.(?:nan|NaN|NAN))$"));
    return special.match(plain).hasMatch();
}

std::optional<QString> stringValue(fy_node* node) {
    if (node && fy_node_is_alias(node))
        node = fy_node_resolve_alias(node);
    if (!node || !fy_node_is_scalar(node))
        return std::nullopt;
    QString text = scalarText(node);
    // The reader gives a block scalar without content at the very end of the text as one NUL, the byte after the
    // text; the text holds no NUL of its own (readYamlTopLevel refuses it).
    if (text == QChar(u'\0') && (fy_node_get_style(node) == FYNS_LITERAL || fy_node_get_style(node) == FYNS_FOLDED))
        text.clear();
    const QString tag = tagOf(node);
    static const QString core = QStringLiteral("tag:yaml.org,2002:");
    static const QStringList notText{QStringLiteral("null"),  QStringLiteral("bool"), QStringLiteral("int"),
                                     QStringLiteral("float"), QStringLiteral("map"),  QStringLiteral("seq")};
    if (tag.startsWith(core))
        return notText.contains(tag.mid(core.size())) ? std::nullopt : std::optional(text);
    // Any other tag is one the core schema doesn't know: the reader keeps its text.
    if (!tag.isEmpty())
        return text;
    if (fy_node_get_style(node) == FYNS_PLAIN && coreSchemaTakesAsOtherThanString(text))
        return std::nullopt;
    return text;
}

bool isKey(fy_node* key, const QString& name) {
    return key && fy_node_is_scalar(key) && !fy_node_is_alias(key) && scalarText(key) == name;
}

// What each alias of the document names, looked up once: the reader searches the anchors for every lookup.
using AliasTargets = QHash<fy_node*, fy_node*>;

fy_node* resolved(fy_node* node, const AliasTargets& targets) {
    return node && fy_node_is_alias(node) ? targets.value(node) : node;
}

// The nodes directly inside a node, in document order: a sequence's items, a mapping's keys and values.
QList<fy_node*> childrenOf(fy_node* node) {
    QList<fy_node*> children;
    void* at = nullptr;
    if (fy_node_is_sequence(node)) {
        while (fy_node* item = fy_node_sequence_iterate(node, &at))
            children.append(item);
    } else if (fy_node_is_mapping(node)) {
        while (fy_node_pair* pair = fy_node_mapping_iterate(node, &at)) {
            children.append(fy_node_pair_key(pair));
            children.append(fy_node_pair_value(pair));
        }
    }
    return children;
}

struct Inventory {
    qsizetype nodes = 0;
    bool danglingAlias = false;
    AliasTargets targets;
};

// The document's own nodes, an alias counting as one; and whether an alias names an anchor the document doesn't
// define, which makes it unreadable.
Inventory takeInventory(fy_node* root, qsizetype& visited) {
    Inventory inventory;
    QList<fy_node*> pending{root};
    while (!pending.isEmpty()) {
        fy_node* node = pending.takeLast();
        if (!node)
            continue;
        ++visited;
        ++inventory.nodes;
        if (fy_node_is_alias(node)) {
            fy_node* target = fy_node_resolve_alias(node);
            inventory.danglingAlias = inventory.danglingAlias || !target;
            inventory.targets.insert(node, target);
            continue;
        }
        pending.append(childrenOf(node));
    }
    return inventory;
}

// How many nodes the document would hold with every alias replaced by a copy of what it names, counted up to cap
// (cap and one past it; also for an alias inside what it names, which never ends). Each node is counted once and
// remembered.
qsizetype expandedSize(fy_node* root, qsizetype cap, const AliasTargets& targets, qsizetype& visited) {
    struct Frame {
        fy_node* node;
        QList<fy_node*> children;
        qsizetype next = 0;
        qsizetype size = 1;
    };
    const qsizetype over = cap + 1;
    QHash<fy_node*, qsizetype> sizes;
    QSet<fy_node*> open;
    QList<Frame> frames;
    const auto enter = [&](fy_node* node) {
        open.insert(node);
        frames.append(Frame{node, childrenOf(node)});
    };
    if (!root)
        return 0;
    ++visited;
    enter(root);
    qsizetype result = 0;
    while (!frames.isEmpty()) {
        Frame& frame = frames.last();
        if (frame.next == frame.children.size() || frame.size >= over) {
            const qsizetype size = std::min(frame.size, over);
            open.remove(frame.node);
            sizes.insert(frame.node, size);
            frames.removeLast();
            if (frames.isEmpty())
                result = size;
            else
                frames.last().size = std::min(frames.last().size + size, over);
            continue;
        }
        fy_node* child = resolved(frame.children[frame.next++], targets);
        ++visited;
        if (!child)
            frame.size += 1;
        else if (open.contains(child))
            frame.size = over;
        else if (const auto known = sizes.constFind(child); known != sizes.cend())
            frame.size = std::min(frame.size + *known, over);
        else
            enter(child);
    }
    return result;
}

// The value for the key in the mapping: its own last pair, or else the first merged mapping that holds it, merged
// mappings searched depth first in the order they are listed. A mapping merged again is not searched again: it
// didn't hold the key the first time.
std::optional<fy_node*> lookUp(fy_node* mapping, const QString& name, const AliasTargets& targets, qsizetype& visited) {
    QSet<fy_node*> searched;
    QList<fy_node*> pending{mapping};
    while (!pending.isEmpty()) {
        fy_node* current = pending.takeLast();
        if (!current || !fy_node_is_mapping(current) || searched.contains(current))
            continue;
        searched.insert(current);
        std::optional<fy_node*> found;
        QList<fy_node*> merged;
        void* at = nullptr;
        while (fy_node_pair* pair = fy_node_mapping_iterate(current, &at)) {
            ++visited;
            fy_node* key = fy_node_pair_key(pair);
            if (isKey(key, name))
                found = fy_node_pair_value(pair);
            else if (isKey(key, QStringLiteral("<<")) && fy_node_get_style(key) == FYNS_PLAIN) {
                fy_node* value = resolved(fy_node_pair_value(pair), targets);
                if (value && fy_node_is_sequence(value)) {
                    void* item = nullptr;
                    while (fy_node* entry = fy_node_sequence_iterate(value, &item)) {
                        ++visited;
                        merged.append(resolved(entry, targets));
                    }
                } else {
                    merged.append(value);
                }
            }
        }
        if (found)
            return found;
        std::reverse(merged.begin(), merged.end());
        pending.append(merged);
    }
    return std::nullopt;
}

} // namespace

YamlTopLevel readYamlTopLevel(const QByteArray& yaml, const QStringList& keys) {
    YamlTopLevel result;
    // YAML allows no NUL, and the reader would take one for the end of the text.
    if (const qsizetype nul = yaml.indexOf('\0'); nul >= 0) {
        result.error = QStringLiteral("a NUL character, which YAML doesn't allow");
        result.errorLine = int(yaml.first(nul).count('\n')) + 1;
        return result;
    }
    Complaint complaint;
    fy_diag_cfg diagConfig;
    fy_diag_cfg_default(&diagConfig);
    diagConfig.fp = nullptr;
    diagConfig.output_fn = keepFirstComplaint;
    diagConfig.user = &complaint;
    diagConfig.colorize = false;
    diagConfig.show_source = false;
    const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diagConfig));
    if (!diag) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    fy_parse_cfg config{};
    config.flags = fy_parse_cfg_flags(FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2 | FYPCF_ALLOW_DUPLICATE_KEYS |
                                      FYPCF_DISABLE_MMAP_OPT | FYPCF_JSON_NONE);
    config.diag = diag.get();
    const std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
    if (!parser || fy_parser_set_string(parser.get(), yaml.constData(), size_t(yaml.size())) != 0) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    const Document document(fy_parse_load_document(parser.get()), DocumentDeleter{parser.get()});
    const auto fail = [&](const QString& fallback) {
        result.error = complaint.text.value_or(fallback);
        result.errorLine = complaint.line;
        return result;
    };
    if (fy_parser_get_stream_error(parser.get()))
        return fail(QStringLiteral("the text is not YAML"));
    if (!document)
        return result;
    // A second document after "..." is more than the reader takes.
    if (const Document second(fy_parse_load_document(parser.get()), DocumentDeleter{parser.get()});
        second || fy_parser_get_stream_error(parser.get()))
        return fail(QStringLiteral("more than one document"));
    fy_node* root = fy_document_root(document.get());
    const Inventory inventory = takeInventory(root, result.visitedNodes);
    if (inventory.danglingAlias)
        return fail(QStringLiteral("an alias to an anchor that isn't defined"));
    if (expandedSize(root, inventory.nodes + aliasedValueLimit, inventory.targets, result.visitedNodes) -
            inventory.nodes >
        aliasedValueLimit) {
        result.aliasesFanOut = true;
        return result;
    }
    result.isMapping = root && fy_node_is_mapping(root);
    for (const QString& key : keys)
        if (const std::optional<fy_node*> value = lookUp(root, key, inventory.targets, result.visitedNodes))
            result.strings.insert(key, stringValue(*value));
    return result;
}

} // namespace quorvel
