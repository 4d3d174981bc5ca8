// quorvel-defaults: the part of the "defaults" command the app relies on. "export <domain> -" prints the whole
// preferences domain, as kept in ~/Library/Preferences/<domain>.plist, as an XML property list.

#include "platform/error.h"
#include "platform/preferences_domain.h"
#include "platform/property_list.h"

#include <QString>

#include <cstdio>

using namespace quorvel;

namespace {

int usage() {
    std::fputs("usage: quorvel-defaults export <domain> -\n", stderr);
    return 2;
}

void printError(const QString& message) {
    std::fprintf(stderr, "quorvel-defaults: %s\n", message.toLocal8Bit().constData());
}

// A domain names a file inside the preferences folder, never a path leading out of it.
bool isValidDomain(const QString& domain) {
    return !domain.isEmpty() && !domain.contains(u'/') && domain != QStringLiteral(".") &&
           domain != QStringLiteral("..");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 || QString::fromLocal8Bit(argv[1]) != QStringLiteral("export") ||
        QString::fromLocal8Bit(argv[3]) != QStringLiteral("-"))
        return usage();

    const QString domain = QString::fromLocal8Bit(argv[2]);
    if (!isValidDomain(domain)) {
        printError(QStringLiteral("invalid domain name \"%1\"").arg(domain));
        return 1;
    }

    const PreferencesDomain prefs(domain);
    const auto values = plist::readDictionary(prefs.path());
    if (!values) {
        printError(QStringLiteral("domain %1 does not exist or cannot be read").arg(domain));
        return 1;
    }

    try {
        const QByteArray xml = plist::serialize(*values, plist::Format::Xml);
        if (std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout) != size_t(xml.size()) ||
            std::fflush(stdout) != 0) {
            printError(QStringLiteral("cannot write to standard output"));
            return 1;
        }
    } catch (const Error& error) {
        printError(error.message());
        return 1;
    }
    return 0;
}
