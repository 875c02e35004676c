/*
 * Shows three label parts, keeping each part's whole text in texts_ and showing it elided to fit.
 * SetEdges places the parts and refits them. SetText stores the text and refits at most once every
 * kFitEveryMs; any change in between is marked pending and refit by FitPending when the
 * single-shot timer fires.
 */
#include "editor/app/status_bar.h"

#include <QLabel>
#include <algorithm>

namespace orvi {

namespace {
const char kSearchHint[] = "To experience powerful search, click Adv Find in the Search menu.";
}  // namespace

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
  for (QLabel*& part : parts_) {
    part = new QLabel(this);
    part->setFrameShape(QFrame::Panel);
    part->setFrameShadow(QFrame::Sunken);
    part->setContentsMargins(3, 0, 3, 0);
    part->setTextFormat(Qt::PlainText);
  }
  setAutoFillBackground(true);
  fit_timer_.setSingleShot(true);
  connect(&fit_timer_, &QTimer::timeout, this, &StatusBar::FitPending);
}

// A part's size hint, plus the 2-pixel top offset that SetEdges gives the parts, plus one.
int StatusBar::Height() const { return parts_[0]->sizeHint().height() + 1 + 2; }

void StatusBar::SetEdges(const int edges[3]) {
  int left = 0;
  for (int i = 0; i < 3; ++i) {
    // Each part runs from the previous edge to one pixel before its own; edges {200, 300, 400}
    // give x 0 width 199, x 200 width 99, x 300 width 99. A width that would be negative becomes
    // zero.
    parts_[i]->setGeometry(left, 2, std::max(0, edges[i] - left - 1), height() - 2);
    left = edges[i];
    Fit(i);
  }
}

void StatusBar::SetText(int part, const QString& text) {
  // An unchanged text returns early, with no refit and no timer.
  if (texts_[part] == text) return;
  texts_[part] = text;
  // Within 50 ms of the last fit the part is only marked pending; the timer starts once and fires
  // 50 ms later.
  if (last_fit_.isValid() && last_fit_.elapsed() < kFitEveryMs) {
    pending_[part] = true;
    if (!fit_timer_.isActive()) fit_timer_.start(kFitEveryMs);
    return;
  }
  last_fit_.start();
  Fit(part);
}

void StatusBar::ShowHint(const QString& hint) {
  SetText(0, hint.isEmpty() ? QString::fromUtf8(kSearchHint) : hint);
}

void StatusBar::FitPending() {
  last_fit_.start();
  for (int part = 0; part < 3; ++part) {
    if (pending_[part]) Fit(part);
  }
}

QString StatusBar::Text(int part) const { return texts_[part]; }

void StatusBar::Fit(int part) {
  pending_[part] = false;
  QLabel* label = parts_[part];
  const QMargins m = label->contentsMargins();
  // The width inside the margins and the frame on both sides; below zero it is clamped, so the
  // whole text is elided.
  const int room = label->width() - m.left() - m.right() - 2 * label->frameWidth();
  const QString shown = label->fontMetrics().elidedText(texts_[part], Qt::ElideRight,
                                                        std::max(0, room));
  label->setText(shown);
  label->setToolTip(shown == texts_[part] ? QString() : texts_[part]);
}

}  // namespace orvi
