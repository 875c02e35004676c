#pragma once

// The main window's client area: places the text window, the Ruby Table, the Verify pane and
// the status bar by the layout rule whenever it is resized or a pane comes or goes, and draws
// the divider between the text window and the Verify pane.

#include <QWidget>
#include <functional>

#include "editor/app/layout.h"

namespace orvi {

class RubyTable;
class StatusBar;

class ClientArea : public QWidget {
 public:
  // The panes as they stand; a null pane is not shown.
  struct Panes {
    QWidget* text = nullptr;
    RubyTable* table = nullptr;
    bool table_shown = false;
    QWidget* verify = nullptr;
    StatusBar* status = nullptr;
  };

  ClientArea(QWidget* parent, std::function<Panes()> panes)
      : QWidget(parent), panes_(std::move(panes)) {}

  // Applies the layout rule to the present size and panes.
  void Arrange();
  const Layout& layout() const { return layout_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<Panes()> panes_;
  Layout layout_;
};

}  // namespace orvi
