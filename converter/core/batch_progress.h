#pragma once

// How a batch reports its progress to whoever shows it (the main dialog's progress bar).

namespace quenlite {

// Follows a batch: the number of files found by the counting pass, then one call per file
// before it is read (processed counts from 1).
class BatchProgress {
 public:
  virtual ~BatchProgress() = default;
  virtual void OnCounted(int total) = 0;
  virtual void OnFileStarted(int processed) = 0;
};

}  // namespace quenlite
