/*
 * Holds two optional profile ids and signals only a real change, after storing it, so a listener
 * reads the new value.
 */
#include "ui/requests/ui_requests.h"

namespace quorvel {

UIRequests& UIRequests::shared() {
    static UIRequests* const requests = new UIRequests;
    return *requests;
}

void UIRequests::setEditID(std::optional<QUuid> id) {
    if (m_editID == id)
        return;
    m_editID = id;
    emit editIDChanged();
}

void UIRequests::setRemoveID(std::optional<QUuid> id) {
    if (m_removeID == id)
        return;
    m_removeID = id;
    emit removeIDChanged();
}

} // namespace quorvel
