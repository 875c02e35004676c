#include "editor/app/work_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace orvi {

namespace {

// The dialog's scale: a text of any length fits an int this way.
constexpr int kScale = 1000;

}  // namespace

std::function<bool(std::int64_t, std::int64_t)>& WorkProgress::hook() {
  static std::function<bool(std::int64_t, std::int64_t)> installed;
  return installed;
}

WorkProgress::WorkProgress(QWidget* owner, QString label)
    : owner_(owner), label_(std::move(label)) {
  clock_.start();
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::Restart() {
  clock_.restart();
  last_events_ms_ = 0;
}

bool WorkProgress::Step(std::int64_t done, std::int64_t total) {
  if (cancelled_) return false;
  if (hook() && hook()(done, total)) {
    cancelled_ = true;
    return false;
  }
  const std::int64_t now = clock_.elapsed();
  // Work that ends within the half second is never interrupted: letting events through would
  // only paint and lay out what the work is about to change again.
  if (!dialog_ && now < kShowAfterMs) return true;
  if (now - last_events_ms_ < kEventsEveryMs) return true;
  last_events_ms_ = now;
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("Cancel"), 0, kScale,
                                                owner_);
    // Modal: while the work lets events through, the window takes no input that could
    // change what the work is doing.
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
  }
  const int value = total > 0 ? static_cast<int>(done * kScale / total) : 0;
  dialog_->setValue(std::clamp(value, 0, kScale - 1));
  // The window repaints and the dialog takes its Cancel; the dialog keeps the window's own
  // input away (it is window-modal).
  QCoreApplication::processEvents();
  if (dialog_->wasCanceled()) cancelled_ = true;
  return !cancelled_;
}

}  // namespace orvi
