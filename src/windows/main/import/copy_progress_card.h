#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvel {

class CopyProgress;
class ElidedLabel;

// The line under the bar: "Measuring…" while the total is unknown, else "<done> of <total> · <percent>%" with the
// percent truncated, so the card never shows 100 % before the copy is done.
QString copyProgressCaption(const CopyProgress& progress);

// The main window's card for the one long copy that may run: its title, a bar and how far it has got. It shows
// itself while a copy runs and hides when it ends, whichever copy it is. A title too long for the card, such as one
// with a long profile name, ends in "…" and shows whole in its tooltip.
class CopyProgressCard final : public QWidget {
    Q_OBJECT

public:
    explicit CopyProgressCard(CopyProgress& progress, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    CopyProgress& m_progress;
    ElidedLabel* m_title;
    QProgressBar* m_bar;
    QLabel* m_caption;
};

} // namespace quorvel
