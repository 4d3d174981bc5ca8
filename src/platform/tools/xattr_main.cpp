// quorvel-xattr: removes extended attributes.
//   quorvel-xattr -c [-r] <path>...     (flags may be combined: -cr)
// Symbolic links are never followed. Exits 1 when any item could not be cleared.

#include "platform/extended_attributes.h"
#include "platform/tools/cli.h"

using namespace quorvel;

namespace {

constexpr const char* program = "quorvel-xattr";
const QString usage = QStringLiteral("usage: quorvel-xattr -c [-r] path...");

} // namespace

int main(int argc, char* argv[]) {
    bool clear = false;
    bool recursive = false;
    QStringList paths;
    bool optionsEnded = false;
    for (const QString& arg : cli::arguments(argc, argv)) {
        if (optionsEnded || !arg.startsWith(u'-') || arg.size() == 1) {
            paths.append(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else {
            for (QChar flag : arg.mid(1)) {
                if (flag == u'c')
                    clear = true;
                else if (flag == u'r')
                    recursive = true;
                else
                    return cli::fail(program, usage, 2);
            }
        }
    }
    if (!clear || paths.isEmpty())
        return cli::fail(program, usage, 2);
    int status = 0;
    for (const QString& path : std::as_const(paths))
        for (const QString& failure :
             xattrs::clearAll(path, recursive ? xattrs::Depth::Recursive : xattrs::Depth::ItemOnly))
            status = cli::fail(program, failure);
    return status;
}
