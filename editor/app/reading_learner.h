#pragma once

// Remembers every reading the user sets by hand in a document: each one goes into the user's
// reading list, so that the next Notate and Auto Hint offer it first, in any document.

#include <functional>
#include <string>

#include "editor/core/document_observer.h"

namespace orvi {

class UserReadings;

class ReadingLearner : public DocumentObserver {
 public:
  // `report` is told the list's message when recording makes its status turn bad (the file
  // can no longer be written); once, not at every later choice.
  ReadingLearner(UserReadings& user, std::function<void(const std::string&)> report);

  void ReadingSetByHand(const RubyEntry& entry, ReadingSource source) override;

 private:
  UserReadings& user_;
  std::function<void(const std::string&)> report_;
};

}  // namespace orvi
