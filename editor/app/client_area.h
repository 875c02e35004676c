#pragma once

// The main window's client area: whoever owns it lays out its children when it is resized and
// draws the divider between the panes.

#include <QWidget>
#include <functional>

class QPainter;

namespace orvi {

class ClientArea : public QWidget {
 public:
  ClientArea(QWidget* parent, std::function<void()> on_resize,
             std::function<void(QPainter&)> paint)
      : QWidget(parent), on_resize_(std::move(on_resize)), paint_(std::move(paint)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> on_resize_;
  std::function<void(QPainter&)> paint_;
};

}  // namespace orvi
