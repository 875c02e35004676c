#include "common/qt/dialog_place.h"

#include <QWidget>

namespace common::qt {

namespace {

// The rectangle of the widget's client area on the screen. A dialog's place is remembered
// and restored by its client area: the window manager reports the frame only once the window
// is mapped, and a frame position handed to a window that is not mapped yet is taken as the
// client position, which would move the dialog up by its title bar at every opening.
common::Rect ClientRect(const QWidget* widget) {
  const QRect r = widget->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

common::Rect ScreenRect(const QWidget* widget) {
  const QRect r = widget->frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void PlaceDialog(common::RememberedPlace& place, QWidget* dialog, const QWidget* owner) {
  if (!dialog->isVisible() && !dialog->testAttribute(Qt::WA_Resized)) dialog->adjustSize();
  const common::Rect owner_rect =
      owner != nullptr ? ScreenRect(owner) : common::Rect{0, 0, 0, 0};
  const common::Point at = common::PlaceDialog(place, ClientRect(dialog), owner_rect);
  dialog->setGeometry(at.x, at.y, dialog->width(), dialog->height());
  dialog->update();
}

void PlaceOnFirstShow(bool& placed, common::RememberedPlace& place, QWidget* dialog,
                      const QWidget* owner) {
  if (placed) return;
  placed = true;
  PlaceDialog(place, dialog, owner);
}

void RememberPlace(const QWidget* dialog, common::RememberedPlace& place) {
  common::RememberPlace(ClientRect(dialog), place);
}

}  // namespace common::qt
