#pragma once

// Where the editor keeps what it remembers between runs, and the Export dialog's settings in
// that store.

#include <QSettings>
#include <memory>

#include "editor/core/export_options.h"

namespace orvi {

// The user's settings file in the desktop's usual place (~/.config/orvi/orvi.conf).
std::unique_ptr<QSettings> OpenAppSettings();

void SaveExportSettings(QSettings& settings, const ExportSettings& values);
// Reads back what SaveExportSettings wrote; values missing or out of range keep `values`' own.
void LoadExportSettings(const QSettings& settings, ExportSettings& values);

}  // namespace orvi
