#include "editor/app/reading_learner.h"

#include "editor/core/ruby_list.h"
#include "editor/core/user_readings.h"

namespace orvi {

ReadingLearner::ReadingLearner(UserReadings& user,
                               std::function<void(const std::string&)> report)
    : user_(user), report_(std::move(report)) {}

void ReadingLearner::ReadingSetByHand(const RubyEntry& entry, ReadingSource /*source*/) {
  // With learning off (switched off, or a list file that could not be read) Record refuses
  // quietly; only a status that was fine and is not after this choice is worth a message.
  const bool was_ok = user_.status().ok();
  if (user_.Record(entry.base, entry.reading, TodayIsoDate())) return;
  if (was_ok && !user_.status().ok() && report_) report_(user_.status().message);
}

}  // namespace orvi
