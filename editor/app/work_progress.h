#pragma once

// Progress of long work in the window: the work calls Step as it goes; once it has taken
// about half a second a modal progress dialog with Cancel shows, and from then on the window
// repaints between steps. Work that ends sooner is not interrupted at all.

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace orvi {

class WorkProgress {
 public:
  // After this long the dialog shows.
  static constexpr int kShowAfterMs = 500;
  // Events are let through at most this often, so that the checks cost nothing per step.
  static constexpr int kEventsEveryMs = 50;

  WorkProgress(QWidget* owner, QString label);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // The work has come to `done` of `total`; false once the user cancelled (and from then on).
  bool Step(std::int64_t done, std::int64_t total);
  bool cancelled() const { return cancelled_; }
  // The time so far was not the work's (the user answered a question): the half second
  // before the dialog shows is counted again from now.
  void Restart();
  bool dialog_shown() const { return dialog_ != nullptr; }

  // For tests and benchmarks: called at every Step with its figures; answering true cancels
  // as the dialog's Cancel does. Empty: the user decides.
  static std::function<bool(std::int64_t done, std::int64_t total)>& hook();

 private:
  QWidget* owner_;
  QString label_;
  QElapsedTimer clock_;
  std::int64_t last_events_ms_ = 0;
  std::unique_ptr<QProgressDialog> dialog_;
  bool cancelled_ = false;
};

}  // namespace orvi
