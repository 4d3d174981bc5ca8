/*
 * Finds text in a widget tree that Qt would interpret as markup. Menus are filled first, because
 * their actions may exist only after that; then the tree is flattened into a list of texts, each
 * paired with the format it is drawn in. Each text is passed through the rendering that format
 * implies, and a tag present before but absent after fails the test.
 */
#include "markup_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testsupport {
namespace {

// The image tag has no closing bracket because the sample puts attributes after it. Both entries
// must stay substrings of the sample, or the check finds nothing to compare.
const QStringList markupTags{QStringLiteral("<b>"), QStringLiteral("<img")};

struct Place {
    QString where;
    QString text;
    Qt::TextFormat format;
};

QString describe(const QObject& object) {
    QString path = QString::fromLatin1(object.metaObject()->className());
    // The walk starts at the object itself, so its own name comes first and its ancestors' names
    // follow outwards.
    for (const QObject* at = &object; at; at = at->parent())
        if (!at->objectName().isEmpty())
            path += QLatin1Char(' ') + at->objectName();
    return path;
}

// Fills every menu once, as opening it would; a menu filled this way may hold submenus of its own.
void fillMenus(QWidget& root) {
    QSet<QMenu*> filled;
    for (bool more = true; more;) {
        // The children are searched afresh on each pass, since filling one menu can create
        // another. The set keeps a filled menu from counting again, so the first pass that finds
        // nothing new ends the loop.
        more = false;
        for (QMenu* menu : root.findChildren<QMenu*>()) {
            if (filled.contains(menu))
                continue;
            filled.insert(menu);
            emit menu->aboutToShow();
            more = true;
        }
    }
}

QList<Place> places(QWidget& root) {
    QList<Place> found;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        const QString where = describe(*widget);
        // Qt guesses the format of a tooltip from its content, hence AutoText here and for the
        // other tooltips below.
        found.append({where + QStringLiteral(" tooltip"), widget->toolTip(), Qt::AutoText});
        if (widget->isWindow())
            found.append({where + QStringLiteral(" title"), widget->windowTitle(), Qt::PlainText});
        if (auto* label = qobject_cast<QLabel*>(widget))
            found.append({where + QStringLiteral(" text"), label->text(), label->textFormat()});
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            found.append({where + QStringLiteral(" text"), button->text(), Qt::PlainText});
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int item = 0; item < box->count(); ++item)
                found.append({where + QStringLiteral(" item"), box->itemText(item), Qt::PlainText});
        if (auto* menu = qobject_cast<QMenu*>(widget))
            for (QAction* action : menu->actions()) {
                found.append({describe(*menu) + QStringLiteral(" item"), action->text(), Qt::PlainText});
                if (menu->toolTipsVisible())
                    found.append({describe(*menu) + QStringLiteral(" item tooltip"), action->toolTip(), Qt::AutoText});
            }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model.index(row, 0, view->rootIndex());
                found.append({where + QStringLiteral(" row"), index.data(Qt::DisplayRole).toString(), Qt::PlainText});
                found.append(
                    {where + QStringLiteral(" row tooltip"), index.data(Qt::ToolTipRole).toString(), Qt::AutoText});
            }
        }
    }
    return found;
}

} // namespace

QString shownText(const QString& text, Qt::TextFormat format) {
    // AutoText is settled by Qt's own guess, so "<b>bold</b>" counts as rich and comes out as
    // "bold", while under PlainText it is returned unchanged.
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString markupSample(const QString& folder) {
    const QString image = folder + QStringLiteral("/dot.png");
    QImage dot(8, 8, QImage::Format_RGB32);
    dot.fill(Qt::red);
    EXPECT_TRUE(dot.save(image));
    return QStringLiteral("<b>bold</b> <img src=\"%1\">").arg(image);
}

int expectShownAsText(QWidget& root, const QString& sample) {
    fillMenus(root);
    int whole = 0;
    for (const Place& place : places(root)) {
        const QString shown = shownText(place.text, place.format);
        // A text without either tag passes. So does escaped markup in a rich text: it holds
        // "&lt;b&gt;", not "<b>", and its shown form may still count as the whole sample below.
        const bool asMarkup = std::any_of(markupTags.begin(), markupTags.end(), [&](const QString& tag) {
            return place.text.contains(tag) && !shown.contains(tag);
        });
        EXPECT_FALSE(asMarkup) << place.where.toStdString() << " shows " << place.text.toStdString() << " as markup";
        if (shown.contains(sample))
            ++whole;
    }
    return whole;
}

} // namespace quorvel::testsupport
