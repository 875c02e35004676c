/*
 * Builds the modal About box, lays it out and fades it in. The constructor creates every child
 * widget, wires the banner's click to the caller's home-page callback and the OK button to
 * closing, and places the dialog where it was last closed. A 1 ms timer drives FadeStep, which
 * raises the window opacity step by step until the level reaches its limit. The OK handler stores
 * the dialog's place and stops the fade before accepting, so `place_` and `fade_` are shared
 * between construction, the fade and closing.
 */
#include "editor/app/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/qt/dialog_place.h"
#include "common/qt/picture_label.h"

namespace orvi {

AboutDialog::AboutDialog(QWidget* owner, common::RememberedPlace& place,
                         std::function<void()> open_home_page)
    : common::qt::OkOnlyDialog(owner),
      place_(place) {
  setWindowTitle(QStringLiteral("About Orvi"));
  setModal(true);

  banner_ = new common::qt::PictureLabel(this);
  banner_->setPixmap(QPixmap(QStringLiteral(":/orvi/banner.png")));
  banner_->setFixedSize(420, 120);
  // The callback is moved into the lambda, so the dialog owns it for as long as the connection
  // lives.
  connect(banner_, &common::qt::PictureLabel::clicked, this,
          [open = std::move(open_home_page)] { open(); });

  auto* version = new QLabel(QStringLiteral("Orvi 1.13"), this);
  QFont bold = version->font();
  bold.setBold(true);
  version->setFont(bold);
  auto* years = new QLabel(QStringLiteral("2025 - 2026"), this);
  auto* thanks = new QLabel(this);
  thanks->setWordWrap(true);
  thanks->setText(QStringLiteral(
      "Thanks to the lyric translators who tried every release, and to the makers of the "
      "IPAdic and EDICT dictionaries whose words give the readings."));
  auto* author = new QLabel(QStringLiteral("Written by the Orvi developers"), this);
  auto* contact = new QLabel(
      QStringLiteral("orvi@example.org\nhttps://orvi.example.org/"), this);
  // Only mouse selection is allowed: the texts can be copied but not edited or followed as links.
  for (QLabel* l : {version, years, thanks, author, contact}) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  // The lambda reads `fade_` only when clicked. The timer is created further down, so it always
  // exists by the time OK can be pressed.
  connect(ok_, &QPushButton::clicked, this, [this] {
    common::qt::RememberPlace(this, place_);
    fade_->stop();
    AcceptOk();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(banner_, 0, Qt::AlignHCenter);
  layout->addSpacing(6);
  for (QLabel* l : {version, years, thanks, author, contact}) layout->addWidget(l);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  // The size must be final before PlaceDialog runs, because placing depends on the dialog's own
  // size.
  adjustSize();
  common::qt::PlaceDialog(place_, this, owner);

  // The dialog starts fully transparent and becomes visible only through FadeStep.
  setWindowOpacity(0.0);
  fade_ = new QTimer(this);
  // The timer is a 1 ms interval; the real pace depends on how fast the event loop delivers
  // timeouts.
  fade_->setInterval(1);
  connect(fade_, &QTimer::timeout, this, &AboutDialog::FadeStep);
  fade_->start();
}

bool AboutDialog::fading() const { return fade_->isActive(); }

void AboutDialog::FadeStep() {
  // This guards a timeout that was already queued when the timer stopped, so the opacity is not
  // set again.
  if (fade_level_ >= 254) {
    fade_->stop();
    return;
  }
  // Levels run 0, 2, 4 … 252. At 252 the level becomes 254 and the timer stops, so the last
  // opacity set is 252/255.
  setWindowOpacity(fade_level_ / 255.0);
  fade_level_ += 2;
  if (fade_level_ >= 254) fade_->stop();
}

}  // namespace orvi
