#pragma once

#include "windows/main/import/import_controller.h"

class QWidget;

namespace quorvel {

// The folder chooser of the import flows: a modal file dialog over the window that picks folders only, showing the
// message as its caption.
ImportController::FolderPanel folderPanel(QWidget* parent);

} // namespace quorvel
