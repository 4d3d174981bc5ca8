#include "platform/linux/desktop_entry.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel;

// Desktop entries and "mimeapps.list" are written by other programs and by hand: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString type = QStringLiteral("x-scheme-handler/claude");
    desktop::entryKeys(content);
    for (const QString& value : desktop::entryKeys(content).values()) {
        desktop::execWords(value);
        desktop::unescapedValue(value);
    }
    desktop::defaultApplications(content, type);
    const QByteArray written = desktop::withDefaultApplication(content, type, QStringLiteral("handler.desktop"));
    // Setting the default makes it the default, whatever else the list holds.
    const QStringList defaults = desktop::defaultApplications(written, type);
    if (defaults.isEmpty() || defaults.first() != QStringLiteral("handler.desktop"))
        __builtin_trap();
    // Any argument we write reads back as one word, unchanged.
    const QString argument = QString::fromUtf8(content);
    if (desktop::execWords(desktop::execArgument(argument)) != QStringList{argument})
        __builtin_trap();
    // Any value we write (a name, a path) reads back unchanged.
    if (desktop::unescapedValue(desktop::escapedValue(argument)) != argument)
        __builtin_trap();
    return 0;
}
