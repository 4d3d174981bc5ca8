/*
 * Formats sizes and counts for display. byteCount() takes the sign off first, scales the magnitude
 * to the largest fitting unit by the rounded value, then trims the fraction and puts the sign
 * back.
 */
#include "platform/number_format.h"

#include <array>
#include <cmath>

namespace quorvel::format {
namespace {

using namespace Qt::StringLiterals;

struct Unit {
    QString name;
    int fractionDigits;
};

const std::array<Unit, 6> units{{{u"KB"_s, 0}, {u"MB"_s, 1}, {u"GB"_s, 2}, {u"TB"_s, 2}, {u"PB"_s, 2}, {u"EB"_s, 2}}};

} // namespace

QString byteCount(qint64 bytes, const QLocale& locale) {
    if (bytes == 0)
        return u"Zero KB"_s;
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    // Taken as a double, because the lowest qint64 has no positive counterpart in its own type.
    const double magnitude = std::abs(double(bytes));
    if (magnitude < 1000) {
        const auto count = qint64(magnitude);
        return sign + locale.toString(count) + (count == 1 ? u" byte"_s : u" bytes"_s);
    }
    double value = magnitude / 1000;
    std::size_t unit = 0;
    // A value that rounds up to 1000 of its unit is shown as 1 of the next ("999,999 bytes" is "1 MB").
    while (unit + 1 < units.size()) {
        const double scale = std::pow(10.0, units[unit].fractionDigits);
        // Tested as it would be shown: 999,960,000 bytes are 999.96 MB, which rounds to 1000.0, so
        // the loop moves on to GB and the result is "1 GB".
        if (std::round(value * scale) / scale < 1000)
            break;
        value /= 1000;
        ++unit;
    }
    const double scale = std::pow(10.0, units[unit].fractionDigits);
    const double rounded = std::round(value * scale) / scale;
    QString number = locale.toString(rounded, 'f', units[unit].fractionDigits);
    // Only fractions are trimmed, "2.00" to "2." and then "2"; without this condition "100 KB"
    // would lose its zeros.
    if (units[unit].fractionDigits > 0) {
        const QString point = locale.decimalPoint();
        const QString zero = locale.zeroDigit();
        while (number.endsWith(zero))
            number.chop(zero.size());
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return sign + number + u' ' + units[unit].name;
}

QString integer(qint64 value, const QLocale& locale) {
    return locale.toString(value);
}

} // namespace quorvel::format
