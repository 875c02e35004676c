/*
 * Shows the batch's log lines in a resizable tool window that Esc and the close box do not close.
 * ShowBeside places it to the right of its owner on the first show only. AppendLine keeps the
 * newest line in view with nothing highlighted.
 */
#include "converter/app/status_window.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace quenlite::app {

QFont JapaneseUiFont(int pixel_size) {
  QFont font;
  // The families are tried in order, so the first installed one is used.
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixel_size);
  font.setWeight(QFont::Normal);
  return font;
}

StatusWindow::StatusWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Status"));
  setSizeGripEnabled(true);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("log"));
  list_->setFont(JapaneseUiFont(12));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setTextElideMode(Qt::ElideNone);  // long paths scroll sideways instead
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->addWidget(list_);
  resize(420, 300);
}

void StatusWindow::ShowBeside(const QWidget& owner) {
  if (isVisible()) return;
  // The window is placed once only, so later shows keep wherever the user moved it.
  if (!placed_) {
    placed_ = true;
    const QRect frame = owner.frameGeometry();
    int x = frame.right() + 8;
    if (const QScreen* s = owner.screen()) {
      const QRect screen = s->availableGeometry();
      // The window is kept fully on screen on the right but never pushed past the screen's left
      // edge. For example, a screen from 0 to 1919, a width of 420 and the owner's right edge at
      // 1700 give 1708, clamped to 1500.
      x = std::max(screen.left(), std::min(x, screen.right() + 1 - width()));
    }
    move(x, frame.top());
  }
  show();
}

void StatusWindow::AppendLine(const QString& line) {
  list_->addItem(line);
  // The item just added is the last one.
  QListWidgetItem* last = list_->item(list_->count() - 1);
  list_->scrollToItem(last);
  list_->clearSelection();
  list_->setCurrentItem(nullptr);  // no line stays highlighted, not even by the focus frame
}

// Left empty so Esc does not close the window.
void StatusWindow::reject() {}

// Ignoring the request keeps the window open when its close box is used.
void StatusWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace quenlite::app
