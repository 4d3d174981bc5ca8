#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvel {

class ColorPicker9;
class ProfileBadge;
class ProfileDraft;
class SymbolPicker;

// The rows both profile sheets share: a header with the draft's badge, the name field, the Dock icon style, and
// while the style is the badge, the colour row and the symbol grid.
class DraftEditor final : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString subtitle;
        QString namePlaceholder;
    };

    DraftEditor(ProfileDraft& draft, const Texts& texts, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }

signals:
    // The Color and Icon groups were shown or hidden: the editor's height changed.
    void groupsShownChanged();

private:
    void follow();

    ProfileDraft& m_draft;
    ProfileBadge* m_badge;
    QLineEdit* m_name;
    QLabel* m_longNameNote;
    QToolButton* m_claudeStyle;
    QToolButton* m_badgeStyle;
    QWidget* m_colorGroup;
    QWidget* m_iconGroup;
    ColorPicker9* m_colors;
    SymbolPicker* m_symbols;
};

// Gives a sheet of fixed width the height its rows take now, after a row was shown or hidden.
void fitSheetHeight(QWidget& sheet);

} // namespace quorvel
