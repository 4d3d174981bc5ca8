// quorvel-iconutil: compiles an icon-set folder into an ICNS file.
//   quorvel-iconutil -c icns [-o <file>.icns] <folder>.iconset
// Options may come before or after the folder; without -o the file is the folder's name ending in ".icns".

#include "platform/error.h"
#include "platform/icns.h"
#include "platform/tools/cli.h"

using namespace quorvel;

namespace {

constexpr const char* program = "quorvel-iconutil";
const QString usage = QStringLiteral("usage: quorvel-iconutil -c icns [-o file.icns] folder.iconset");

} // namespace

int main(int argc, char* argv[]) {
    const QStringList args = cli::arguments(argc, argv);
    QString format;
    QString output;
    QString folder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool isConvert = arg == QLatin1String("-c") || arg == QLatin1String("--convert");
        const bool isOutput = arg == QLatin1String("-o") || arg == QLatin1String("--output");
        if (isConvert || isOutput) {
            if (i + 1 >= args.size())
                return cli::fail(program, usage, 2);
            (isConvert ? format : output) = args.at(++i);
        } else if (arg.startsWith(u'-') || !folder.isEmpty()) {
            return cli::fail(program, usage, 2);
        } else {
            folder = arg;
        }
    }
    if (format != QLatin1String("icns") || folder.isEmpty())
        return cli::fail(program, usage, 2);
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (output.isEmpty()) {
        const QString base = folder.endsWith(QLatin1String(".iconset")) ? folder.chopped(8) : folder;
        output = base + QStringLiteral(".icns");
    }
    try {
        icns::compileIconset(folder, output);
    } catch (const Error& error) {
        return cli::fail(program, error.message());
    }
    return 0;
}
