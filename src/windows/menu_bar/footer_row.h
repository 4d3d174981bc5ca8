#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

namespace quorvel {

// One footer entry of the menu-bar window: a symbol, a title and, under the pointer, a rounded highlight; the whole
// row takes clicks.
class FooterRow final : public QAbstractButton {
    Q_OBJECT

public:
    FooterRow(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    // The symbol's colour; none gives the secondary colour.
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    bool hovered() const { return m_hover; }
    // Forgets the pointer, which leaves without a leave event when the window hides under it.
    void clearHover();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_tint;
    bool m_hover = false;
};

} // namespace quorvel
