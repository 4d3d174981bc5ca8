/*
 * Setters that announce a change only when the value differs, so a field that writes back what it
 * was just given does not start another round.
 */
#include "windows/main/sheets/profile_draft.h"

#include "platform/text.h"

namespace quorvel {

void ProfileDraft::setName(const QString& name) {
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void ProfileDraft::setColor(ProfileColor color) {
    if (m_color == color)
        return;
    m_color = color;
    emit changed();
}

void ProfileDraft::setSymbol(const QString& symbol) {
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    emit changed();
}

void ProfileDraft::setDockIcon(DockIconStyle style) {
    if (m_dockIcon == style)
        return;
    m_dockIcon = style;
    emit changed();
}

// Worked out on each call, so m_name keeps the blanks as typed.
QString ProfileDraft::trimmedName() const {
    return text::trimBlanks(m_name);
}

} // namespace quorvel
