#pragma once

// The user's own reading list in the window: opened at start-up with the learning switch as the
// user left it, fed every reading the user sets by hand, offered first by Notate and Auto Hint,
// and shown by Phonic > User Readings...

#include <string>

#include "editor/app/reading_learner.h"
#include "editor/core/user_readings.h"

class QWidget;

namespace orvi {

class CandidateProvider;
class Document;
class Prompter;

class UserReadingsCommands {
 public:
  UserReadingsCommands(Document& document, Prompter* prompter, QWidget* owner,
                       CandidateProvider* candidates);
  ~UserReadingsCommands();
  UserReadingsCommands(const UserReadingsCommands&) = delete;
  UserReadingsCommands& operator=(const UserReadingsCommands&) = delete;

  // Opens the list at path; a file that cannot be read is reported, kept as it is, and learning
  // stays off until the program starts again.
  void Open(const std::string& path);
  void ShowDialog();
  UserReadings& readings() { return readings_; }

 private:
  void Warn(const std::string& message);

  Document& document_;
  Prompter* prompter_;
  QWidget* owner_;
  CandidateProvider* candidates_;
  UserReadings readings_;
  ReadingLearner learner_;
};

}  // namespace orvi
