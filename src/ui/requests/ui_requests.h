#pragma once

#include <QObject>
#include <QUuid>

#include <optional>

namespace quorvel {

// The two one-shot requests the sidebar's context menu makes: the rename-and-icon sheet for a profile, and the
// remove confirmation of a profile's page. Lives on the main thread.
class UIRequests final : public QObject {
    Q_OBJECT

public:
    // The app's one instance, created on first use and never released.
    static UIRequests& shared();

    using QObject::QObject;

    // While set, the main window shows the rename-and-icon sheet for that profile; cleared when the sheet closes.
    std::optional<QUuid> editID() const { return m_editID; }
    void setEditID(std::optional<QUuid> id);

    // The page of that profile opens its remove confirmation, and clears the request as it takes it up.
    std::optional<QUuid> removeID() const { return m_removeID; }
    void setRemoveID(std::optional<QUuid> id);

signals:
    void editIDChanged();
    void removeIDChanged();

private:
    std::optional<QUuid> m_editID;
    std::optional<QUuid> m_removeID;
};

} // namespace quorvel
