#pragma once

#include "profiles/profile.h"

#include <QList>
#include <QWidget>

namespace quorvel {

class RingCell;

// A row of the nine profile colours; a click picks one. The caller owns the selection: it sets it and hears of
// picks.
class ColorPicker9 final : public QWidget {
    Q_OBJECT

public:
    explicit ColorPicker9(ProfileColor selection, QWidget* parent = nullptr);

    ProfileColor selection() const { return m_selection; }
    void setSelection(ProfileColor selection);

    // The dot of the colour (objectName "colorDot:<colour name>").
    RingCell* dot(ProfileColor color) const;

signals:
    void selectionChanged(quorvel::ProfileColor selection);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showRing();

    ProfileColor m_selection;
};

} // namespace quorvel
