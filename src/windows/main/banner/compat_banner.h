#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class CompatBannerModel;
class FloatingCard;

// The card that warns about an installed Claude older or newer than the tested version, shown while the model
// has a banner.
class CompatBanner final : public QWidget {
    Q_OBJECT

public:
    static QColor tint();

    explicit CompatBanner(CompatBannerModel& model, QWidget* parent = nullptr);

private:
    void follow();

    CompatBannerModel& m_model;
    QLabel* m_title;
    QLabel* m_body;
    QLabel* m_footer;
    QPushButton* m_getLatest;
    QPushButton* m_dismiss;
    QPushButton* m_understand;
};

} // namespace quorvel
