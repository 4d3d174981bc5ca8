/*
 * Builds the pieces the settings sections repeat: two greys, labels in the stronger one, dividing
 * lines and whole sections. Both greys start from the palette's placeholder colour, are flattened
 * over the window colour and then pass through readableText. The colours are worked out when a
 * function is called and then stored in the widget's own palette.
 */
#include "windows/settings/settings_form.h"

#include "ui/style/plain_text.h"
#include "ui/style/text_colours.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace quorvel::settings_form {
namespace {

// A colour laid over another, as an opaque colour, so it can stand in rich text.
QColor over(const QColor& top, const QColor& bottom) {
    // Mixes each channel by the top colour's alpha: black at 0.25 over white gives 0 × 0.25 + 1 ×
    // 0.75 = 0.75. The bottom colour's own alpha is ignored, so it should be opaque.
    const float alpha = top.alphaF();
    return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
                            top.greenF() * alpha + bottom.greenF() * (1 - alpha),
                            top.blueF() * alpha + bottom.blueF() * (1 - alpha));
}

} // namespace

// Both greys are made to read at 4.5:1 on the window and on the boxes over it, as small text must.
QColor secondaryColor(const QWidget* widget) {
    const QPalette& palette = widget->palette();
    return text_colours::readableText(over(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window)),
                                      palette);
}

QColor tertiaryColor(const QWidget* widget) {
    const QPalette& palette = widget->palette();
    QColor secondary = over(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window));
    // Thins the flattened grey to 70 percent for a second blend: a channel of 0.5 on a white
    // window becomes 0.5 × 0.7 + 1 × 0.3 = 0.65, before readableText adjusts it.
    secondary.setAlphaF(0.7f);
    return text_colours::readableText(over(secondary, palette.color(QPalette::Window)), palette);
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryColor(label));
    label->setPalette(palette);
    return label;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // A plain frame line is drawn in WindowText, so that role takes the Mid colour; otherwise the
    // line would be as strong as the text.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

// The parent owns the section, but the caller still has to put its widget into a layout and fill
// its rows. Header and footer are named after objectName: "iCloudSection" gives
// "iCloudSectionHeader" and "iCloudSectionFooter".
Section makeSection(const QString& objectName, const QString& header, const QString& footer, QWidget* parent) {
    Section section;
    section.widget = new QWidget(parent);
    section.widget->setObjectName(objectName);
    auto* layout = new QVBoxLayout(section.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* title = new QLabel(header, section.widget);
    title->setObjectName(objectName + QStringLiteral("Header"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    section.box = new QFrame(section.widget);
    section.box->setFrameShape(QFrame::StyledPanel);
    section.rows = new QVBoxLayout(section.box);
    section.rows->setContentsMargins(12, 8, 12, 8);
    section.rows->setSpacing(8);
    layout->addWidget(section.box);

    if (!footer.isEmpty()) {
        QLabel* note = secondaryLabel(footer, section.widget);
        note->setObjectName(objectName + QStringLiteral("Footer"));
        note->setWordWrap(true);
        QFont noteFont = note->font();
        noteFont.setPointSizeF(noteFont.pointSizeF() * 0.9);
        note->setFont(noteFont);
        layout->addWidget(note);
    }
    return section;
}

} // namespace quorvel::settings_form
