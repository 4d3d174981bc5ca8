// quorvel-codesign: seals app bundles ad hoc and checks their seals.
//   quorvel-codesign [--force] [--deep] --sign - <bundle>...
//   quorvel-codesign --verify [--deep] <bundle>...
// The seal always covers every file of the bundle, nested bundles included, so --deep changes nothing. Only the
// ad-hoc identity "-" exists here. Without --force an already sealed bundle is left alone and reported.

#include "platform/code_seal.h"
#include "platform/error.h"
#include "platform/file_ops.h"
#include "platform/tools/cli.h"

#include <cstdio>

using namespace quorvel;

namespace {

constexpr const char* program = "quorvel-codesign";
const QString usage = QStringLiteral("usage: quorvel-codesign [--force] [--deep] --sign - bundle...\n"
                                     "       quorvel-codesign --verify [--deep] bundle...");

} // namespace

int main(int argc, char* argv[]) {
    const QStringList args = cli::arguments(argc, argv);
    bool force = false;
    bool verify = false;
    std::optional<QString> identity;
    QStringList bundles;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("-f") || arg == QLatin1String("--force")) {
            force = true;
        } else if (arg == QLatin1String("--deep")) {
            continue; // every seal is deep
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--verify")) {
            verify = true;
        } else if (arg == QLatin1String("-s") || arg == QLatin1String("--sign")) {
            if (i + 1 >= args.size())
                return cli::fail(program, usage, 2);
            identity = args.at(++i);
        } else if (arg.startsWith(u'-')) {
            return cli::fail(program, usage, 2);
        } else {
            bundles.append(arg);
        }
    }
    if (bundles.isEmpty() || verify == identity.has_value())
        return cli::fail(program, usage, 2);
    if (identity && *identity != QLatin1String("-"))
        return cli::fail(program, QStringLiteral("%1: only ad-hoc signing (\"-\") is available").arg(*identity));

    int status = 0;
    for (const QString& bundle : std::as_const(bundles)) {
        if (verify) {
            const seal::Verdict verdict = seal::verifyBundle(bundle);
            if (!verdict.valid)
                status = cli::fail(program, QStringLiteral("%1: %2").arg(bundle, verdict.problem));
            continue;
        }
        if (!force && files::exists(seal::sealPath(bundle))) {
            status = cli::fail(program, QStringLiteral("%1: is already signed").arg(bundle));
            continue;
        }
        try {
            seal::sealBundle(bundle);
        } catch (const Error& error) {
            status = cli::fail(program, error.message());
        }
    }
    return status;
}
