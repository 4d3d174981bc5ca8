#pragma once

#include <QByteArray>

namespace quorvel::json {

// Whether every number in a JSON text keeps its exact value when the text is read and written back. Qt holds a
// number as a 64-bit integer or a double, so an integer beyond 64 bits or a decimal with more digits than a double
// carries comes back changed (12345678901234567890 as 12345678901234567000); a file of another program that holds
// one must not be rewritten. Spelling may change (1.50 as 1.5, 1e2 as 100), the value may not.
bool numbersSurviveRewrite(const QByteArray& text);

} // namespace quorvel::json
