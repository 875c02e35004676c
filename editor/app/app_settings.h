#pragma once

// Where the editor keeps what it remembers between runs: the window's place and switches, and
// the Export dialog's settings.

#include <QSettings>
#include <memory>

#include "editor/core/export_options.h"

namespace orvi {

// The user's settings file in the desktop's usual place (~/.config/orvi/orvi.conf).
std::unique_ptr<QSettings> OpenAppSettings();

// The window's place, switches and last choices as one run leaves them for the next.
struct WindowState {
  QByteArray geometry;
  bool auto_hint = false;
  bool multiple_select = false;
  bool ctrl_lock = false;
  bool readings_shown = true;
  bool status_bar = true;
  bool auto_detect = false;
  int scope = -1;  // the notation scope's value; -1 when none was kept
  int mode = -1;   // the notation mode's value; -1 when none was kept
  unsigned code_page = 0;  // the last code page chosen; 0 for none
  QString last_folder;
};

void SaveWindowState(QSettings& settings, const WindowState& state);
// Reads back what SaveWindowState wrote; values missing keep `state`'s own.
void LoadWindowState(const QSettings& settings, WindowState& state);

void SaveExportSettings(QSettings& settings, const ExportSettings& values);
// Reads back what SaveExportSettings wrote; values missing or out of range keep `values`' own.
void LoadExportSettings(const QSettings& settings, ExportSettings& values);

}  // namespace orvi
