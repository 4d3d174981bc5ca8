#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

// The "Duplicate Profile" alert: asks for the new profile's name, proposing one; none when cancelled.
std::optional<QString> askDuplicateName(QWidget* parent, const QString& proposed);

} // namespace quorvel
