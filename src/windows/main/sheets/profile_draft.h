#pragma once

#include "profiles/profile.h"

#include <QObject>
#include <QString>

namespace quorvel {

// The name and looks a sheet edits before it writes them: the name as typed, the Dock icon style, and the badge's
// colour and symbol, which keep their values while the style hides them.
class ProfileDraft final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QString name() const { return m_name; }
    ProfileColor color() const { return m_color; }
    QString symbol() const { return m_symbol; }
    DockIconStyle dockIcon() const { return m_dockIcon; }

    void setName(const QString& name);
    void setColor(ProfileColor color);
    void setSymbol(const QString& symbol);
    void setDockIcon(DockIconStyle style);

    // The name without blanks at either end; line breaks stay.
    QString trimmedName() const;
    // Whether the names made from it for files (its terminal command, its folders) take a shortened form.
    bool isNameShortened() const { return isSlugShortened(trimmedName()); }
    // What the badge shows without a symbol.
    QString initial() const { return profileInitial(m_name); }

signals:
    void changed();

private:
    QString m_name;
    ProfileColor m_color = ProfileColor::blue;
    QString m_symbol;
    DockIconStyle m_dockIcon = DockIconStyle::claude;
};

} // namespace quorvel
