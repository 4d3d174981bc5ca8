#pragma once

#include <QString>
#include <QWidget>

class QLabel;

#include <optional>

namespace quorvel {

// The centred placeholder of an empty list or editor: a large symbol, a title, an explanation and an optional
// button.
class EmptyPane final : public QWidget {
    Q_OBJECT

public:
    EmptyPane(const QString& icon, const QString& title, const QString& message,
              const std::optional<QString>& actionTitle = std::nullopt, QWidget* parent = nullptr);

signals:
    // The button was pressed.
    void actionTriggered();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_message;
};

} // namespace quorvel
