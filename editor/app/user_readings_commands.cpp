/*
 * Connects the user's reading list to a document, a candidate provider and the settings. The
 * constructor registers the learner as an observer of the document and hands the list to the
 * provider, and the destructor undoes both in reverse order. Open loads the list file and the
 * stored learning switch, ShowDialog runs the editing dialog, and Warn reports problems through
 * the prompter.
 */
#include "editor/app/user_readings_commands.h"

#include <QSettings>

#include "editor/app/app_settings.h"
#include "editor/app/candidates.h"
#include "editor/app/prompter.h"
#include "editor/app/user_readings_dialog.h"
#include "editor/core/document.h"

namespace orvi {

namespace {

// Where the learning switch is kept between sessions.
const QString kLearningKey = QStringLiteral("UserReadings/Learn");

}  // namespace

UserReadingsCommands::UserReadingsCommands(Document& document, Prompter* prompter,
                                           QWidget* owner, CandidateProvider* candidates)
    : document_(document),
      prompter_(prompter),
      owner_(owner),
      candidates_(candidates),
      learner_(readings_, [this](const std::string& message) { Warn(message); }) {
  document_.AddObserver(&learner_);
  if (candidates_) candidates_->set_user_readings(&readings_);
}

UserReadingsCommands::~UserReadingsCommands() {
  if (candidates_) candidates_->set_user_readings(nullptr);
  document_.RemoveObserver(&learner_);
}

void UserReadingsCommands::Open(const std::string& path) {
  const UserReadingsStatus status = readings_.Open(path);
  // The switch is set from the settings whatever the open returned, and is on when nothing was
  // stored.
  readings_.set_learning(OpenAppSettings()->value(kLearningKey, true).toBool());
  if (!status.ok()) Warn(status.message);
}

void UserReadingsCommands::ShowDialog() {
  UserReadingsDialog dialog(readings_, owner_);
  QObject::connect(&dialog, &UserReadingsDialog::learningChanged,
                   [](bool on) { OpenAppSettings()->setValue(kLearningKey, on); });
  prompter_->RunDialog(dialog);
}

void UserReadingsCommands::Warn(const std::string& message) {
  prompter_->Ask(owner_, QString::fromStdString(message), Prompter::Buttons::Ok,
                 Prompter::Icon::Warning);
}

}  // namespace orvi
