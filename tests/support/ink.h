#pragma once

#include <QImage>
#include <QList>

#include <utility>

namespace quorvel::testsupport {

// What a widget drew, read from its image on a plain background whose colour is taken from the top-left corner.

// The runs of neighbouring columns that hold ink, left to right, each as its first and last column.
QList<std::pair<int, int>> inkColumnRuns(const QImage& image);

// The first and last row that hold ink in the columns from first to last; {height, -1} when none does.
std::pair<int, int> inkRows(const QImage& image, int firstColumn, int lastColumn);

} // namespace quorvel::testsupport
