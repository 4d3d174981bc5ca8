#include "platform/json_numbers.h"

#include "platform/json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace quorvel::json {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number's exact value: its significant digits without leading or trailing zeros and the power of ten of
// the last of them. Zero has no digits.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    qint64 exponent = 0;
    bool operator==(const Decimal&) const = default;
};

// The number token starting at the text's beginning, as JSON writes it; none for an exponent too large to hold.
std::optional<Decimal> decimal(const QByteArray& token) {
    Decimal value;
    qsizetype i = 0;
    if (i < token.size() && token[i] == '-') {
        value.negative = true;
        ++i;
    }
    QByteArray digits;
    qint64 fractionDigits = 0;
    bool inFraction = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (isDigit(c)) {
            digits.append(c);
            fractionDigits += inFraction ? 1 : 0;
        } else if (c == '.') {
            inFraction = true;
        } else {
            break;
        }
    }
    qint64 exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        bool ok = false;
        const QByteArray written = token.mid(i + 1);
        exponent = (written.startsWith('+') ? written.mid(1) : written).toLongLong(&ok);
        if (!ok || exponent > 100000 || exponent < -100000)
            return std::nullopt;
    }
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    qsizetype last = digits.size();
    while (last > first && digits[last - 1] == '0')
        --last;
    if (first == last)
        return Decimal{};
    value.digits = digits.mid(first, last - first);
    value.exponent = exponent - fractionDigits + (digits.size() - last);
    return value;
}

// What Qt writes for the number it reads from the token.
std::optional<QByteArray> rewritten(const QByteArray& token) {
    const QJsonDocument document = QJsonDocument::fromJson('[' + token + ']');
    if (!document.isArray() || document.array().size() != 1)
        return std::nullopt;
    const QByteArray text = compactText(document.array());
    return text.mid(1, text.size() - 2);
}

} // namespace

bool numbersSurviveRewrite(const QByteArray& text) {
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !isDigit(c))
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && (isDigit(text[end]) || QByteArrayView(".eE+-").contains(text[end])))
            ++end;
        const QByteArray token = text.mid(i, end - i);
        i = end - 1;
        const std::optional<QByteArray> back = rewritten(token);
        if (!back)
            continue;
        const std::optional<Decimal> before = decimal(token);
        if (!before || before != decimal(*back))
            return false;
    }
    return true;
}

} // namespace quorvel::json
