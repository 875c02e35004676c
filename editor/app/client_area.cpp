/*
 * Places the main window's panes by the layout rule. Arrange asks the owner for the current panes
 * through the `panes_` callback, feeds the size and which panes are present into ComputeLayout,
 * and applies the resulting rectangles and column widths. The stored layout is kept for
 * paintEvent, which draws the divider from it, so Arrange must run before a paint can show the
 * right divider.
 */
#include "editor/app/client_area.h"

#include <QPainter>

#include "editor/app/ruby_table.h"
#include "editor/app/status_bar.h"

namespace orvi {

void ClientArea::Arrange() {
  // While the window is minimised, nothing is moved and the panes keep their last layout.
  if (window()->isMinimized()) return;
  const Panes panes = panes_();
  if (!panes.text || !panes.table) return;  // the window is still being built
  LayoutInput in;
  in.width = width();
  in.height = height();
  in.status_shown = panes.status != nullptr;
  // The status bar's own height goes into the rule, so the other panes fill the space above it.
  if (panes.status) in.status_height = panes.status->Height();
  in.table_shown = panes.table_shown;
  in.verify_shown = panes.verify != nullptr;
  layout_ = ComputeLayout(in);
  const auto place = [](QWidget* w, const PaneRect& r) {
    w->setGeometry(r.x, r.y, r.width, r.height);
  };
  if (panes.status) {
    place(panes.status, layout_.status);
    panes.status->SetEdges(layout_.status_edges);
  }
  // The table is given its rectangle even when it is hidden; only its visibility follows
  // `table_shown`.
  place(panes.table, layout_.table);
  panes.table->setVisible(panes.table_shown);
  place(panes.text, layout_.text);
  if (panes.verify) place(panes.verify, layout_.verify);
  // The column widths come from the same layout, so they match the table's new width.
  panes.table->SetColumnWidths(layout_.kanji_width, layout_.kana_width);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first, then the new size is applied to the panes.
  Arrange();
}

void ClientArea::paintEvent(QPaintEvent*) {
  // Without a divider in the layout, nothing is painted; the panes cover the rest.
  if (!layout_.divider) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // A vertical line at `divider_x`, from the top to the panes' height, in the palette's text
  // colour.
  painter.drawLine(layout_.divider_x, 0, layout_.divider_x, layout_.pane_height);
}

}  // namespace orvi
