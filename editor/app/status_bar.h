#pragma once

// The editor's status bar: three sunken parts (a hint, the counts, the caret's line and
// column) whose right edges the layout sets.

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QTimer>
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
  // The left part: `hint`, or the search hint when it is empty.
  void ShowHint(const QString& hint);
  // The whole text of a part, also where the part shows it shortened.
  QString Text(int part) const;

 private:
  // A text longer than its part ends in "…" and shows whole in the part's tooltip, instead of
  // being cut off in mid-letter.
  void Fit(int part);
  void FitPending();

  std::array<QLabel*, 3> parts_{};
  std::array<QString, 3> texts_{};
  // Texts that change many times a second (the counts while Notate walks) are shown at most
  // every kFitEveryMs: measuring a text for its part costs more than the change itself.
  static constexpr int kFitEveryMs = 50;
  QElapsedTimer last_fit_;
  QTimer fit_timer_;
  std::array<bool, 3> pending_{};
};

}  // namespace orvi
