#pragma once

// The editor's status bar: three sunken parts (a hint, the counts, the caret's line and
// column) whose right edges the layout sets.

#include <QFrame>
#include <QString>
#include <array>

class QLabel;

namespace orvi {

class StatusBar : public QFrame {
 public:
  explicit StatusBar(QWidget* parent);
  // The height of a part's rectangle plus one.
  int Height() const;
  void SetEdges(const int edges[3]);
  void SetText(int part, const QString& text);
  QString Text(int part) const;

 private:
  std::array<QLabel*, 3> parts_{};
};

}  // namespace orvi
