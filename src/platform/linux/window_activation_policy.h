#pragma once

#include "platform/activation_policy.h"

#include <QObject>

class QWindow;

namespace quorvel {

// The activation policy over Qt's windows. Accessory turns every ordinary top-level window, present or shown
// later, into a tool window, which desktops keep out of the taskbar; regular turns them back.
class WindowActivationPolicy final : public QObject, public ActivationPolicy {
    Q_OBJECT

public:
    // Watches the windows of the running QGuiApplication.
    explicit WindowActivationPolicy(QObject* parent = nullptr);

    Policy policy() const { return m_policy; }
    void setPolicy(Policy policy) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWindow* window) const;

    Policy m_policy = Policy::regular;
};

} // namespace quorvel
