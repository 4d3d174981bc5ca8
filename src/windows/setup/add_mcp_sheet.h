#pragma once

#include "setup/mcp/mcp_presets.h"
#include "setup/mcp/mcp_target.h"

#include <QDialog>

namespace quorvel {

// The preset picker: one row per ready-made server that suits the target. Picking a row hands the preset on and
// closes the sheet.
class AddMCPSheet final : public QDialog {
    Q_OBJECT

public:
    explicit AddMCPSheet(MCPTarget target, QWidget* parent = nullptr);

signals:
    void picked(const quorvel::MCPPreset& preset);
};

} // namespace quorvel
