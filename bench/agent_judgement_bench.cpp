// Judges agent files built to make a reader's work grow faster than their size, each as long as the longest front
// matter Claude Code reads (128 Ki characters): blanks after a quoted value and after a leading comma, and merges of
// anchors that fan out level after level. The floor is the same judgement of a plain file of the same length, whose
// work grows with its size only.

#include "bench_report.h"

#include "setup/agents/agent_names.h"

#include <QByteArrayList>
#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr qsizetype blockLength = 128 * 1024;

QString file(const QByteArray& block) {
    return QString::fromUtf8("---\n" + block + "---\nbody\n");
}

// Lines of the block padded with a last line to exactly blockLength characters.
QByteArray padded(QByteArray lines) {
    const QByteArray key = "z: ";
    return lines + key + QByteArray(blockLength - lines.size() - key.size() - 1, 'z') + "\n";
}

QByteArray fanningMerges() {
    QByteArray text = "name: fan\ndescription: d\na0: &a0 {x: 1}\n";
    for (int level = 1; text.size() < blockLength / 2; ++level) {
        const QByteArrayList aliases(16, "*a" + QByteArray::number(level - 1));
        text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + "\n  <<: [" +
                aliases.join(", ") + "]\n";
    }
    return padded(text);
}

// As many anchors as aliases: the reader looks each alias up among all the anchors.
QByteArray anchorsAndAliases() {
    QByteArray text = "name: many\ndescription: d\n";
    QByteArray aliases = "l: [";
    for (int i = 0; text.size() + aliases.size() < blockLength - 20; ++i) {
        text += "a" + QByteArray::number(i) + ": &a" + QByteArray::number(i) + " x\n";
        aliases += "*a0, ";
    }
    return padded(text + aliases + "]\n");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString plain = file(padded("name: plain\ndescription: d\n"));
    const struct {
        const char* what;
        QString text;
    } shapes[]{
        {"blanks after a quoted value",
         file("name: foo\ndescription: 'd'" + QByteArray(blockLength - 40, ' ') + "# c\n")},
        {"blanks after a leading comma",
         file("name: foo\ndescription: ,d" + QByteArray(blockLength - 40, ' ') + "# c\n")},
        {"merges that fan out", file(fanningMerges())},
        {"as many anchors as aliases", file(anchorsAndAliases())},
    };
    bool measuredAll = true;
    for (const auto& shape : shapes) {
        const bench::SideBySide times = bench::medianSecondsSideBySide(
            5, [&] { (void)agentLoadProblem(shape.text); }, [&] { (void)agentLoadProblem(plain); });
        measuredAll = bench::report(QStringLiteral("judging an agent file of %1 characters with %2")
                                        .arg(shape.text.size())
                                        .arg(QLatin1String(shape.what)),
                                    times.ours, times.floor) &&
                      measuredAll;
    }
    return measuredAll ? 0 : 1;
}
