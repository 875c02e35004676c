#pragma once

// The converter's Status window, which lists the batch's log lines, and the font of the log
// and the path boxes.

#include <QDialog>

class QListWidget;

namespace quenlite::app {

// The "Status" tool window: one list of log lines, 5 pixels inside the window's edges. It has no
// close box; the main dialog's "Show status window" shows and hides it.
class StatusWindow : public QDialog {
  Q_OBJECT

 public:
  explicit StatusWindow(QWidget* parent = nullptr);

  // Shows the window if hidden. The first time it stands to the right of `owner`, kept on the
  // screen; later it comes back where it was left.
  void ShowBeside(const QWidget& owner);

  // Appends a line, scrolls it into view and leaves no line selected.
  void AppendLine(const QString& line);

  QListWidget* list() const { return list_; }

  void reject() override;  // Esc does not hide the window

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QListWidget* list_;
  bool placed_ = false;
};

// The font of the path boxes and the log: a proportional gothic face that has Japanese glyphs.
QFont JapaneseUiFont(int pixel_size);

}  // namespace quenlite::app
