#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvel {

// Text that a user typed or another program wrote (a profile's name, an agent's description, a server's key, a path,
// a version) shown as the characters it holds. Left to guess, Qt reads text that looks like markup as rich text in
// labels, tooltips and message boxes: "<b>" turns bold and "<img src=…>" loads a file from disk. Markup stays only in
// texts the app writes itself, with every outside part in them escaped (QString::toHtmlEscaped).

// A label that shows its text as it is, whatever the text holds.
QLabel* plainLabel(const QString& text = QString(), QWidget* parent = nullptr);

// The tooltip that shows the text as it is. Tooltips have no text format of their own: a text Qt would take for
// markup comes back escaped inside markup that keeps its spaces and line breaks; any other text comes back unchanged.
QString plainToolTip(const QString& text);

} // namespace quorvel
