#pragma once

// The converter's questions put to the user through the desktop's own dialogs.

#include "converter/app/prompts.h"

namespace quenlite::app {

// The real dialogs of the desktop.
class DesktopPrompts : public Prompts {
 public:
  QStringList ChooseSourceFiles(QWidget* parent) override;
  QString ChooseFolder(QWidget* parent, const QString& title) override;
  QString ChooseSaveFile(QWidget* parent, const QString& preset) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  void OpenUrl(const QUrl& url) override;
};

}  // namespace quenlite::app
