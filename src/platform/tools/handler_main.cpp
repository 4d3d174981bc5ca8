// quorvel-handler: makes an app bundle the desktop's default app for the links of a scheme, through a desktop entry
// of its own and the user's "mimeapps.list", whose other lines stay as they are. With --menu the same entry also
// lists the bundle in the application menu, with its name and icon.
//   quorvel-handler [--menu] <scheme> <bundle>
// Exits 1 when a file cannot be written.

#include "platform/error.h"
#include "platform/tools/cli.h"
#include "platform/url_schemes.h"

#include <QFileInfo>

using namespace quorvel;

namespace {

constexpr const char* program = "quorvel-handler";
const QString usage = QStringLiteral("usage: quorvel-handler [--menu] scheme bundle");

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments = cli::arguments(argc, argv);
    const bool menu = !arguments.isEmpty() && arguments.first() == QStringLiteral("--menu");
    if (menu)
        arguments.removeFirst();
    if (arguments.size() != 2 || arguments[0].isEmpty() || arguments[0].startsWith(u'-'))
        return cli::fail(program, usage, 2);
    const QString bundle = QFileInfo(arguments[1]).absoluteFilePath();
    if (!QFileInfo(bundle).isDir())
        return cli::fail(program, bundle + QStringLiteral(": not an app bundle"));
    try {
        schemes::setDefaultApplication(bundle, arguments[0]);
        if (menu)
            schemes::showInMenu(bundle, true);
    } catch (const Error& error) {
        return cli::fail(program, error.message());
    }
    return 0;
}
