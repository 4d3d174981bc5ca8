// Agent and command files are written by the user and by other programs: no content may crash the reader, and the
// warnings must agree with what the reader found.
#include "setup/agents/agent_names.h"
#include "setup/agents/file_names.h"
#include "setup/agents/file_templates.h"
#include "setup/agents/front_matter.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const quorvel::FrontMatter fields = quorvel::parseFrontMatter(text);
    const QStringList agentWarnings = quorvel::frontMatterWarnings(text, quorvel::SetupKind::agents);
    const QStringList commandWarnings = quorvel::frontMatterWarnings(text, quorvel::SetupKind::commands);
    if (agentWarnings.size() > 3 || commandWarnings.size() > 1)
        __builtin_trap();
    if (!quorvel::withoutByteOrderMark(text).startsWith(u"---") &&
        (!fields.isEmpty() || agentWarnings.size() != 1 || commandWarnings.size() != 1))
        __builtin_trap();

    const QString stem = quorvel::slug(text);
    if (stem.isEmpty() || stem.startsWith(u'-') || stem.endsWith(u'-') || stem.contains(u'/') ||
        stem.contains(QStringLiteral("--")))
        __builtin_trap();
    // A new agent file always opens with a block that names it.
    const QString agent = quorvel::newFileTemplate(text, stem, quorvel::SetupKind::agents);
    if (quorvel::parseFrontMatter(agent).value(QStringLiteral("name")) != stem)
        __builtin_trap();
    // ... which Claude Code loads, whatever the name typed.
    if (quorvel::agentLoadProblem(agent))
        __builtin_trap();
    (void)quorvel::agentLoadProblem(text);
    // Renaming touches the name line only: a text without one comes back as it was.
    const QString renamed = quorvel::withFrontMatterName(text, stem);
    if (!fields.contains(QStringLiteral("name")) && renamed != text)
        __builtin_trap();
    return 0;
}
