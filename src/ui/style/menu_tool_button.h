#pragma once

#include <QToolButton>

namespace quorvel {

// A tool button that opens its menu at once, with the menu's arrow beside its title, centred on the title's capital
// letters. The style draws that arrow in the button's bottom corner, where it hangs below the title's baseline.
class MenuToolButton final : public QToolButton {
    Q_OBJECT

public:
    explicit MenuToolButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
