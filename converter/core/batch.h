#pragma once

// The batch: reads every selected source, runs the text steps, writes the destinations (asking
// what to do with those that exist) and logs each step.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "converter/core/batch_progress.h"
#include "converter/core/naming.h"
#include "converter/core/save_question.h"
#include "converter/core/settings.h"
#include "converter/core/status_log.h"
#include "converter/core/step_result.h"

namespace quenlite {

// The result of writing one destination file; the numbers are those of the log's outcomes.
enum class SaveOutcome : int {
  CreatedNew = 0,
  OverwroteExisting = 1,
  Skipped = 2,
  Renamed = 3,
  WriteFailed = 10,
  OpenFailed = -1,
};

// The status line of an outcome, with its two leading blanks.
std::u16string_view SaveOutcomeLine(SaveOutcome outcome);

// What a batch did, for callers that need a verdict (the command-line program's exit status).
struct BatchSummary {
  int total = 0;      // counted before processing
  int processed = 0;  // handed to ProcessFile
  int written = 0;    // created, overwritten or renamed
  int skipped = 0;    // skipped by choice
  int failed = 0;     // given up at a step, or the save failed
  int unreadable_folders = 0;  // source folders that could not be read (each logged)
};

// One batch: the walk over the source, the chain of steps for each file and the writing of
// the destination, with every step's status line. Failures are log lines; the batch goes on.
class Batch {
 public:
  Batch(const Settings& settings, const Selection& selection, StatusLog& log,
        SaveQuestion& question, BatchProgress* progress = nullptr);

  // The counting pass, then the processing pass.
  BatchSummary Run();

  // Visits the files of folder (ending with "/") in name order, skipping names that begin
  // with "."; subfolders depth first while recursion is on. A folder that cannot be read is
  // logged with the reason in the processing pass and counted in unreadable_folders.
  void WalkFolder(const std::u16string& folder);

  // Converts one file and logs each step.
  void ProcessFile(std::u16string_view name, std::u16string_view folder);

  // Writes bytes to path. When something exists there, the Save question (or a standing "To
  // All" choice) decides; path comes back as the path actually used. Every file is written
  // to a temporary file in the destination folder first and moved into place once every byte
  // is written: a failure leaves what was there before and nothing else, and a new file never
  // replaces one that appeared meanwhile (that goes through the question like any existing
  // destination). A destination this batch has written already (also through a link) is never
  // replaced by it, nor is a source the batch has not read yet: the file takes the next free
  // "NAME (n).EXT" instead, and the log says so.
  SaveOutcome SaveFile(std::u16string& path, std::string_view bytes);

  const BatchSummary& summary() const { return summary_; }

 private:
  // The steps of ProcessFile after its first line. False when a step failed; failure then
  // holds that step's line.
  bool ProcessSteps(const std::u16string& path, std::u16string_view name,
                    std::u16string_view folder, std::u16string_view& failure);
  // Takes a text step's result: on failure keeps its reason and gives false; otherwise logs
  // the step's line for the outcome and makes its text, cut at a zero character, the text.
  bool TakeStepResult(StepResult& result, std::u16string_view succeeded,
                      std::u16string_view bypassed, std::u16string& text);
  // Writes a file that did not exist at fs_path; false with lost_race when something appeared
  // there meanwhile.
  bool WriteNew(const std::string& fs_path, std::string_view bytes, SaveOutcome& outcome,
                bool& lost_race);
  // Files are told apart by device and inode of what a path leads to, links followed.
  using FileId = std::pair<std::uint64_t, std::uint64_t>;
  static std::optional<FileId> IdOf(const std::string& fs_path);
  bool WrittenByThisBatch(std::u16string_view path) const;
  void RememberWritten(const std::string& fs_path);
  bool PendingSource(std::u16string_view path) const;
  // The next free "NAME (n).EXT" for base, remembering per base how far the numbers are taken,
  // so that a batch of many colliding names does not probe from "(2)" each time.
  std::u16string NextFreeName(const std::u16string& base);
  // Replaces (or creates) the file at path through a temporary file.
  SaveOutcome Replace(const std::u16string& path, std::string_view bytes);

  const Settings& settings_;
  const Selection& selection_;
  StatusLog& log_;
  SaveQuestion& question_;
  BatchProgress* progress_;
  bool counting_ = false;
  bool to_all_ = false;
  SaveChoice save_choice_ = SaveChoice::Skip;
  BatchSummary summary_;
  std::u16string failure_reason_;  // the reason that follows the failure line, when known
  // After SaveFile: the system's reason for a failure, or a line that says where a renamed
  // file went (both without indentation); empty otherwise.
  std::u16string save_reason_;
  std::u16string save_note_;
  std::set<FileId> written_;  // the files this batch has written
  // Source files found by the counting pass and not read yet, with how often each is a source.
  std::map<FileId, int> pending_sources_;
  std::map<std::u16string, unsigned> next_free_;  // NextFreeName's next number per base
  std::optional<MappingLocale> locale_;  // looked up when the advanced options first run
  // The folders on the way down the walk (device, inode), so that a link back up cannot loop.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> walking_;
};

// The Start command: runs one batch over the selection.
BatchSummary RunBatch(const Settings& settings, const Selection& selection, StatusLog& log,
                      SaveQuestion& question, BatchProgress* progress = nullptr);

// Reads a whole file. Nothing when it cannot be opened or read in full; *reason then says
// why (the system's words, "Not enough memory", ...).
std::optional<std::string> LoadFile(std::u16string_view path, std::string* reason = nullptr);

// Whether anything (file, folder or other) exists at path.
bool PathExists(std::u16string_view path);

// "NAME (2).EXT", "NAME (3).EXT", ...: the first for which taken answers false. With next, the
// search starts at *next (when above 2), and *next receives the number found, so that a caller
// asking again for the same path goes on from there.
std::u16string FirstFreeName(std::u16string_view path,
                             const std::function<bool(std::u16string_view)>& taken = PathExists,
                             unsigned* next = nullptr);

// A path or name as a log line shows it: control characters become "\n", "\r", "\t" or
// "\xHH", and a byte of a name that is not UTF-8 "\xHH", so that no name can act on the
// terminal or break a line in two.
std::u16string EscapeForLog(std::u16string_view text);

// The line that ends a batch: "5 files: 4 written, 1 failed" (skipped files are named when
// there are any, unreadable folders too: ", 1 folder unreadable").
std::u16string SummaryLine(const BatchSummary& summary);

}  // namespace quenlite
