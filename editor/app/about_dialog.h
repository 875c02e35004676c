#pragma once

#include <functional>

#include "common/placement.h"
#include "common/qt/ok_only_dialog.h"

class QLabel;
class QPushButton;
class QTimer;

namespace common::qt {
class PictureLabel;
}

namespace orvi {

// "About Orvi": the banner (a click opens the home page), the version and the credits. It
// fades in to 252 of 255 and stays slightly translucent; only OK closes it.
class AboutDialog : public common::qt::OkOnlyDialog {
  Q_OBJECT

 public:
  AboutDialog(QWidget* owner, common::RememberedPlace& place,
              std::function<void()> open_home_page);

  // One tick of the fade-in: the opacity becomes the fade level, which grows by 2 up to 254.
  void FadeStep();
  bool fading() const;

  common::qt::PictureLabel* banner() const { return banner_; }
  QPushButton* ok_button() const { return ok_; }

 private:
  common::RememberedPlace& place_;
  common::qt::PictureLabel* banner_ = nullptr;
  QPushButton* ok_ = nullptr;
  QTimer* fade_ = nullptr;
  int fade_level_ = 0;
};

}  // namespace orvi
