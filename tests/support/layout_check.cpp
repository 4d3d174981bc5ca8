#include "layout_check.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvel::testsupport {
namespace {

// The smallest size the widget can take without cutting what it draws: an explicit minimum stands in for the hint,
// and a direction its size policy ignores has none.
QSize smallestDrawable(const QWidget& widget) {
    const QSize hint = widget.minimumSizeHint();
    const QSizePolicy policy = widget.sizePolicy();
    int width = widget.minimumWidth() > 0 ? widget.minimumWidth() : hint.width();
    int height = widget.minimumHeight() > 0 ? widget.minimumHeight() : hint.height();
    if (policy.horizontalPolicy() == QSizePolicy::Ignored)
        width = 0;
    if (policy.verticalPolicy() == QSizePolicy::Ignored)
        height = 0;
    return {width, height};
}

QString describe(const QWidget& widget, const QWidget& window) {
    QString path = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        path += QLatin1Char('#') + widget.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->text().isEmpty())
        path += QStringLiteral(" \"") + label->text().left(40) + QLatin1Char('"');
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            path += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    return path;
}

void check(const QWidget& widget, const QWidget& window) {
    const QString name = describe(widget, window);
    const QSize smallest = smallestDrawable(widget);
    EXPECT_GE(widget.width(), smallest.width())
        << name.toStdString() << " is " << widget.width() << " wide, needs " << smallest.width();
    EXPECT_GE(widget.height(), smallest.height())
        << name.toStdString() << " is " << widget.height() << " high, needs " << smallest.height();
    // Content wider than the area that shows it, with no bar to scroll it into view, is cut at the right.
    if (const auto* area = qobject_cast<const QScrollArea*>(&widget);
        area && area->widget() && area->widget()->isVisibleTo(&window) && !area->horizontalScrollBar()->isVisible()) {
        EXPECT_LE(area->widget()->width(), area->viewport()->width())
            << name.toStdString() << " shows " << area->viewport()->width() << " of content " << area->widget()->width()
            << " wide, with no scroll bar";
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        EXPECT_GE(label->height(), needed) << name.toStdString() << " is " << label->height() << " high at width "
                                           << label->width() << ", its text needs " << needed;
    }
}

void checkTree(const QWidget& parent, const QWidget& window) {
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !widget->isVisibleTo(&window))
            continue;
        check(*widget, window);
        checkTree(*widget, window);
    }
}

} // namespace

void expectNothingClipped(QWidget& window) {
    // Layouts settle from posted requests, as they would before the next paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SCOPED_TRACE("no-clipping check of " + window.objectName().toStdString());
    check(window, window);
    checkTree(window, window);
}

} // namespace quorvel::testsupport
