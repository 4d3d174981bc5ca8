#pragma once

#include <QComboBox>

namespace quorvel {

// A pop-up menu button whose choice, given less room than its text needs, shows as much as fits with "…" in place
// of the rest, where a plain one cuts the text off at its edge, mid-letter.
class ElidedComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
