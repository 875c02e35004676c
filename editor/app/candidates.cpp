/*
 * Wraps the embedded reading tables as a candidate provider. Load fills the tables once, and
 * Lookup asks them for a run and its neighbours, passing along the user's readings, then drains
 * the result best first into a plain vector.
 */
#include "editor/app/candidates.h"

#include "editor/core/reading_lookup.h"

namespace orvi {

// The status is passed back unchanged so the caller can report a failed load.
TableStatus DictionaryCandidates::Load() { return LoadReadingTables(dictionary_); }

std::optional<std::vector<std::u16string>> DictionaryCandidates::Lookup(
    char16_t left, std::u16string_view word, char16_t right) {
  std::unique_ptr<CandidateSet> set = LookupCandidates(dictionary_, left, word, right, user_readings_);
  // A null set and an empty set both become nullopt, so callers see a single "no reading" case.
  if (!set || set->empty()) return std::nullopt;
  std::vector<std::u16string> best_first;
  best_first.reserve(static_cast<std::size_t>(set->count()));
  while (const std::u16string* reading = set->TakeBest()) best_first.push_back(*reading);
  return best_first;
}

}  // namespace orvi
