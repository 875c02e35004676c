#pragma once

// Places Qt dialogs by the rules of common/placement.h and remembers where they were closed.

#include "common/placement.h"

class QWidget;

namespace common::qt {

// Moves a dialog that is about to be shown: centred on `owner` the first time (and that place
// remembered), afterwards where it was last remembered. Call it after the dialog has its size
// (the helper lays the dialog out first when it has not been shown yet). The place is that of
// the dialog's client area, so that it is the same whether or not the window already has its
// frame when it is placed.
void PlaceDialog(common::RememberedPlace& place, QWidget* dialog, const QWidget* owner);

// What a dialog's showEvent calls: places it by PlaceDialog on its first showing only (placed
// is false until then), so that showing it again after a minimise leaves it where it is.
void PlaceOnFirstShow(bool& placed, common::RememberedPlace& place, QWidget* dialog,
                      const QWidget* owner);

// Remembers where the dialog's client area stands now; call it when the dialog closes through
// a button.
void RememberPlace(const QWidget* dialog, common::RememberedPlace& place);

// A widget's outer rectangle on the screen, frame included.
common::Rect ScreenRect(const QWidget* widget);

}  // namespace common::qt
