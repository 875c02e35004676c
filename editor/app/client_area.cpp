#include "editor/app/client_area.h"

#include <QPainter>

namespace orvi {

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  on_resize_();
}

void ClientArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_(painter);
}

}  // namespace orvi
