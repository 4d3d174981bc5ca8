#pragma once

#include "windows/menu_bar/menu_bar_model.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace quorvel {

class ElidedLabel;
class ProfileBadge;

// One profile in the menu-bar window: its badge, name and caption; under the pointer, the buttons for Claude Code
// in Terminal and, while it runs, for quitting it; else a green "Running" while it runs. A click elsewhere on the
// row opens the profile.
class MenuBarRowView final : public QWidget {
    Q_OBJECT

public:
    MenuBarRowView(MenuBarModel& model, const MenuBarRow& row, QWidget* parent = nullptr);

    void setRow(const MenuBarRow& row);
    const MenuBarRow& row() const { return m_row; }
    bool hovered() const { return m_hover; }
    // Forgets the pointer, which leaves without a leave event when the window hides under it.
    void clearHover();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showTrailing();

    MenuBarModel& m_model;
    MenuBarRow m_row;
    bool m_hover = false;
    bool m_pressed = false;
    ProfileBadge* m_badge;
    ElidedLabel* m_name;
    ElidedLabel* m_caption;
    QLabel* m_runningTag;
    QToolButton* m_terminalButton;
    QToolButton* m_quitButton;
};

} // namespace quorvel
