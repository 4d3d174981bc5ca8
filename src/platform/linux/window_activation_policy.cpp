#include "platform/linux/window_activation_policy.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace quorvel {
namespace {

// Marks the windows this policy turned into tool windows, so that only those are turned back.
constexpr const char* madeToolProperty = "quorvelAccessoryWindow";

Qt::WindowFlags withType(Qt::WindowFlags flags, Qt::WindowType type) {
    return (flags & ~Qt::WindowType_Mask) | type;
}

} // namespace

WindowActivationPolicy::WindowActivationPolicy(QObject* parent) : QObject(parent) {
    QGuiApplication::instance()->installEventFilter(this);
}

void WindowActivationPolicy::setPolicy(Policy policy) {
    m_policy = policy;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        apply(window);
}

bool WindowActivationPolicy::eventFilter(QObject* watched, QEvent* event) {
    // The show event reaches a window before it is mapped, so the type is in place when the desktop first sees it.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (window->isTopLevel())
            apply(window);
    }
    return QObject::eventFilter(watched, event);
}

void WindowActivationPolicy::apply(QWindow* window) const {
    const bool madeTool = window->property(madeToolProperty).toBool();
    if (m_policy == Policy::accessory && window->type() == Qt::Window) {
        window->setFlags(withType(window->flags(), Qt::Tool));
        window->setProperty(madeToolProperty, true);
    } else if (m_policy == Policy::regular && madeTool) {
        window->setFlags(withType(window->flags(), Qt::Window));
        window->setProperty(madeToolProperty, QVariant());
    }
}

std::unique_ptr<ActivationPolicy> createActivationPolicy() {
    return std::make_unique<WindowActivationPolicy>();
}

} // namespace quorvel
