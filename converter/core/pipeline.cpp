#include "converter/core/pipeline.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "converter/core/encoding.h"
#include "converter/core/lyric_format.h"
#include "converter/core/tag_conversion.h"
#include "converter/core/text_mapping.h"

namespace quenlite {

namespace {

std::string FsPath(std::u16string_view path) { return ToFileSystemName(path); }

// The folder part of a path: everything before its last separator ("." when there is none).
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates folder and every missing folder above it. Errors are left to the file creation that
// follows, which then fails.
void MakeFolderChain(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) == 0) return;
  const std::string parent = ParentFolder(folder);
  if (parent != folder) MakeFolderChain(parent);
  ::mkdir(folder.c_str(), 0777);
}

// Cuts a text at its first U+0000: the text handed from step to step ends there.
void CutAtNul(std::u16string& text) {
  const std::size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
}

std::u16string U16(std::string_view ascii) { return FromFileSystemName(ascii); }

// The system's reason for an error number, as the log shows it.
std::u16string SystemReason(int error) {
  if (error == ENOMEM) return u"Not enough memory";
  return U16(std::strerror(error));
}

}  // namespace

std::u16string_view SaveOutcomeLine(SaveOutcome outcome) {
  switch (outcome) {
    case SaveOutcome::CreatedNew: return u"  save dest. file: succeeded. (create new)";
    case SaveOutcome::OverwroteExisting: return u"  save dest. file: succeeded. (overwrite exist)";
    case SaveOutcome::Skipped: return u"  save dest. file: skipped.";
    case SaveOutcome::Renamed: return u"  save dest. file: succeeded. (renamed)";
    case SaveOutcome::WriteFailed: return u"  save dest. file: failed. (write)";
    case SaveOutcome::OpenFailed: break;
  }
  return u"  save dest. file: failed. (unknown)";
}

bool PathExists(std::u16string_view path) {
  struct stat st {};
  return ::lstat(FsPath(path).c_str(), &st) == 0;
}

std::optional<std::string> LoadFile(std::u16string_view path, std::string* reason) {
  std::string bytes;
  const common::ReadResult read = common::ReadWholeFile(FsPath(path), bytes);
  if (read.ok()) return bytes;
  if (reason != nullptr) *reason = common::ReadFailureReason(read);
  return std::nullopt;
}

std::u16string FirstFreeName(std::u16string_view path,
                             const std::function<bool(std::u16string_view)>& taken) {
  const std::size_t slash = path.find_last_of(kPathSeparator);
  const std::size_t name_start = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot <= name_start) dot = path.size();
  const std::u16string_view stem = path.substr(0, dot);
  const std::u16string_view extension = path.substr(dot);
  for (unsigned n = 2;; ++n) {
    std::u16string candidate(stem);
    candidate += U16(" (" + std::to_string(n) + ")");
    candidate += extension;
    if (!taken(candidate)) return candidate;
  }
}

std::u16string SummaryLine(const BatchSummary& summary) {
  std::string line = std::to_string(summary.processed) +
                     (summary.processed == 1 ? " file: " : " files: ") +
                     std::to_string(summary.written) + " written, ";
  if (summary.skipped > 0) line += std::to_string(summary.skipped) + " skipped, ";
  line += std::to_string(summary.failed) + " failed";
  return U16(line);
}

Batch::Batch(const Settings& settings, const Selection& selection, StatusLog& log,
             SaveQuestion& question, BatchProgress* progress)
    : settings_(settings),
      selection_(selection),
      log_(log),
      question_(question),
      progress_(progress) {}

BatchSummary Batch::Run() {
  to_all_ = false;
  summary_ = BatchSummary{};
  written_.clear();

  counting_ = true;
  if (settings_.source_mode == SourceMode::Files) {
    summary_.total = static_cast<int>(selection_.source_names.size());
  } else {
    WalkFolder(selection_.source_folder);
  }
  if (progress_ != nullptr) progress_->OnCounted(summary_.total);

  counting_ = false;
  if (settings_.source_mode == SourceMode::Files) {
    for (const std::u16string& name : selection_.source_names) {
      ProcessFile(name, selection_.source_folder);
    }
  } else {
    WalkFolder(selection_.source_folder);
  }
  // The files were moved into place as they were finished; they reach the disk together here.
  if (const int error = synced_.Sync(); error != 0) {
    summary_.synced = false;
    log_.LogStatus(u"  sync dest. files: failed.");
    log_.LogStatus(u"    " + SystemReason(error));
  }
  return summary_;
}

void Batch::WalkFolder(const std::u16string& folder) {
  const std::string fs_folder = FsPath(folder);
  DIR* dir = ::opendir(fs_folder.empty() ? "." : fs_folder.c_str());
  if (dir == nullptr) return;
  struct stat self {};
  const bool have_self = ::fstat(::dirfd(dir), &self) == 0;
  if (have_self) walking_.emplace_back(self.st_dev, self.st_ino);

  // The destination folder, when it lies inside the source, holds this batch's own output;
  // it is not walked, so that converted files are not converted again.
  struct stat destination {};
  const bool have_destination =
      !selection_.destination_folder.empty() &&
      ::stat(FsPath(selection_.destination_folder).c_str(), &destination) == 0;

  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());

  for (const std::string& fs_name : names) {
    const std::string fs_path = fs_folder + fs_name;
    struct stat st {};
    const bool known = ::stat(fs_path.c_str(), &st) == 0;
    const std::u16string name = FromFileSystemName(fs_name);
    if (known && S_ISDIR(st.st_mode)) {
      if (!settings_.recursive_subdirectories) continue;
      const std::pair<std::uint64_t, std::uint64_t> id(st.st_dev, st.st_ino);
      if (std::find(walking_.begin(), walking_.end(), id) != walking_.end()) continue;
      if (have_destination && st.st_dev == destination.st_dev &&
          st.st_ino == destination.st_ino) {
        continue;
      }
      WalkFolder(folder + name + kPathSeparator);
      continue;
    }
    if (counting_) {
      ++summary_.total;
    } else {
      ProcessFile(name, folder);
    }
  }
  if (have_self) walking_.pop_back();
}

void Batch::ProcessFile(std::u16string_view name, std::u16string_view folder) {
  ++summary_.processed;
  if (progress_ != nullptr) progress_->OnFileStarted(summary_.processed);

  std::u16string path(folder);
  path += name;
  log_.LogStatus(u"prcoessing \"" + path + u"\".");

  // The failure line of the step under way: a file too large for memory fails that step
  // like any other failure, and the batch goes on. A reason, when known, follows it.
  std::u16string_view failure = u"  load file: failed.";
  failure_reason_.clear();
  bool done = false;
  try {
    done = ProcessSteps(path, name, folder, failure);
  } catch (const std::bad_alloc&) {
    failure_reason_ = u"Not enough memory";
  }
  if (!done) {
    log_.LogStatus(failure);
    if (!failure_reason_.empty()) log_.LogStatus(u"    " + failure_reason_);
    ++summary_.failed;
  }
}

bool Batch::ProcessSteps(const std::u16string& path, std::u16string_view name,
                         std::u16string_view folder, std::u16string_view& failure) {
  std::string load_reason;
  std::optional<std::string> bytes = LoadFile(path, &load_reason);
  if (!bytes) {
    failure_reason_ = U16(load_reason);
    return false;
  }
  log_.LogStatus(u"  load file: succeeded.");

  failure = u"  translate into unicode: failed.";
  EncodingSettings encoding;
  encoding.source_code_page = settings_.source_code_page;
  encoding.dest_code_page = settings_.destination_code_page;
  encoding.force_unicode_check = settings_.force_unicode_check;
  DecodeDetails details;
  std::optional<std::u16string> decoded = DecodeSource(*bytes, encoding, log_, nullptr, &details);
  bytes.reset();  // the file's bytes are not needed once decoded
  if (!decoded) {
    if (details.zero) {
      failure_reason_ = u"the file holds a zero byte and looks binary, not like text";
    }
    return false;
  }
  log_.LogStatus(u"  translate into unicode: succeeded.");
  if (details.replaced > 0) log_.LogStatus(DecodeLossLine(details.code_page, details.replaced));
  std::u16string text = std::move(*decoded);
  decoded.reset();

  if (settings_.advanced.Active()) {
    failure = u"  apply advanced options: failed.";
    if (!locale_) locale_ = MappingLocale::FromUser(common::AnsiCodePage());
    StepResult result = ApplyAdvancedOptions(std::move(text), settings_.advanced, *locale_);
    if (result.outcome == StepOutcome::Failed) return false;
    log_.LogStatus(u"  apply advanced options: succeeded.");
    text = std::move(result.text);
    CutAtNul(text);
  }

  if (settings_.tag_type_conversion) {
    failure = u"  convert tags: failed.";
    TagConversionOptions options;
    options.source = settings_.source_tag_type;
    options.destination = settings_.destination_tag_type;
    options.add_br = settings_.add_break_at_line_ends;
    StepResult result = ConvertTags(std::move(text), options, log_);
    if (result.outcome == StepOutcome::Failed) return false;
    log_.LogStatus(result.outcome == StepOutcome::Bypassed ? u"  convert tags: bypassed."
                                                           : u"  convert tags: succeeded.");
    text = std::move(result.text);
    CutAtNul(text);
  }

  if (settings_.format_conversion) {
    failure = u"  convert format: failed.";
    FormatConversionOptions options;
    options.source = settings_.source_format;
    options.destination = settings_.destination_format;
    StepResult result = ConvertFormat(std::move(text), options, log_);
    if (result.outcome == StepOutcome::Failed) return false;
    log_.LogStatus(result.outcome == StepOutcome::Bypassed ? u"  convert format: bypassed."
                                                           : u"  convert format: succeeded.");
    text = std::move(result.text);
    CutAtNul(text);
  }

  failure = u"  encode from unicode: failed.";
  std::size_t substituted = 0;
  std::optional<std::string> encoded =
      EncodeDestination(text, settings_.destination_code_page, &substituted);
  text = std::u16string();  // released once encoded
  if (!encoded) return false;
  log_.LogStatus(u"  encode from unicode: succeeded.");
  if (substituted > 0) {
    log_.LogStatus(EncodeLossLine(settings_.destination_code_page, substituted));
  }

  failure = u"  generate dest. filename: failed.";
  std::optional<std::u16string> destination = MakeDestPath(settings_, selection_, folder, name);
  if (!destination) return false;
  log_.LogStatus(u"  generate dest. filename: \"" + *destination + u"\", succeeded.");

  failure = SaveOutcomeLine(SaveOutcome::OpenFailed);
  const SaveOutcome outcome = SaveFile(*destination, *encoded);
  switch (outcome) {
    case SaveOutcome::CreatedNew:
    case SaveOutcome::OverwroteExisting:
    case SaveOutcome::Renamed: ++summary_.written; break;
    case SaveOutcome::Skipped: ++summary_.skipped; break;
    case SaveOutcome::WriteFailed:
    case SaveOutcome::OpenFailed:
      failure = SaveOutcomeLine(outcome);
      failure_reason_ = save_reason_;
      return false;
  }
  log_.LogStatus(SaveOutcomeLine(outcome));
  if (!save_note_.empty()) log_.LogStatus(u"    " + save_note_);
  return true;
}

bool Batch::WrittenByThisBatch(std::u16string_view path) const {
  return written_.count(FsPath(path)) != 0;
}

namespace {

// The reason the log gives for a write that failed.
std::u16string WriteReason(const common::SafeWriteResult& result) {
  if (result.error_number == ENOMEM) return u"Not enough memory";
  return U16(common::WriteFailureReason(result));
}

SaveOutcome FailedOutcome(const common::SafeWriteResult& result) {
  return result.error == common::SafeWriteError::CannotWrite ? SaveOutcome::WriteFailed
                                                             : SaveOutcome::OpenFailed;
}

}  // namespace

bool Batch::WriteNew(const std::string& fs_path, std::string_view bytes, SaveOutcome& outcome,
                     bool& lost_race) {
  const common::SafeWriteResult result =
      common::WriteFileReplacing(fs_path, bytes, common::WriteMode::CreateNew, &synced_);
  lost_race = result.error == common::SafeWriteError::Exists;
  if (result.ok() || lost_race) return result.ok();
  save_reason_ = WriteReason(result);
  outcome = FailedOutcome(result);
  return false;
}

SaveOutcome Batch::SaveFile(std::u16string& path, std::string_view bytes) {
  save_reason_.clear();
  save_note_.clear();
  const std::u16string generated = path;
  // Where the bytes go without asking: a name of this batch's own choosing, which no one
  // agreed to replace.
  bool own_rename = false;
  // A name given in answer to the question: no folders are made for it.
  bool answered_name = false;
  SaveChoice choice = SaveChoice::Overwrite;  // what was chosen for an existing destination
  auto taken = [this](std::u16string_view p) { return PathExists(p) || WrittenByThisBatch(p); };
  if (WrittenByThisBatch(path)) {
    path = FirstFreeName(generated, taken);
    own_rename = true;
  }

  // A new file that loses its name to another writer meanwhile goes round again, as an
  // existing destination; the bound only guards against a folder that keeps filling.
  for (int round = 0; round < 1000; ++round) {
    std::string fs_path = FsPath(path);
    struct stat existing {};
    if (::lstat(fs_path.c_str(), &existing) != 0) {
      // Nothing there: make the folders on the way (for the generated name), then move the
      // written file into place unless something appears at the path in the meantime.
      if (!answered_name) MakeFolderChain(ParentFolder(fs_path));
      SaveOutcome failed = SaveOutcome::OpenFailed;
      bool lost_race = false;
      if (WriteNew(fs_path, bytes, failed, lost_race)) {
        written_.insert(fs_path);
        if (own_rename) {
          save_note_ = u"\"" + generated + u"\" was written earlier in this batch; written as \"" +
                       path + u"\".";
          return SaveOutcome::Renamed;
        }
        if (answered_name) {
          save_note_ = u"written as \"" + path + u"\".";
          return choice == SaveChoice::Rename ? SaveOutcome::Renamed
                                              : SaveOutcome::OverwroteExisting;
        }
        return SaveOutcome::CreatedNew;
      }
      if (!lost_race) return failed;
    }
    if (own_rename) {  // the free name was taken meanwhile: the next one
      path = FirstFreeName(generated, taken);
      continue;
    }

    // Something exists: the standing "To All" choice, or the question, decides. A name that
    // was taken after it was chosen is asked about again, as the destination it stood for.
    if (answered_name && choice == SaveChoice::Rename) path = generated;
    if (!to_all_) {
      SaveAnswer answer = question_.AskExisting(path);
      save_choice_ = answer.choice;
      // A choice for all is only ever Overwrite or Skip.
      if (answer.to_all && answer.choice != SaveChoice::Rename) to_all_ = true;
      // Rename always names the new path (an empty one fails below); Overwrite may name one.
      if (answer.choice == SaveChoice::Rename ||
          (answer.choice == SaveChoice::Overwrite && !answer.new_path.empty())) {
        path = std::move(answer.new_path);
        answered_name = true;
      }
    }
    choice = save_choice_;
    if (choice == SaveChoice::Skip) return SaveOutcome::Skipped;
    if (path.empty()) {
      save_reason_ = u"No file name was given";
      return SaveOutcome::OpenFailed;
    }
    if (choice == SaveChoice::Rename) continue;  // a new name: written as a new file above

    const SaveOutcome outcome = Replace(path, bytes);
    if (outcome == SaveOutcome::OverwroteExisting && answered_name && path != generated) {
      save_note_ = u"written as \"" + path + u"\".";
    }
    return outcome;
  }
  save_reason_ = SystemReason(EEXIST);
  return SaveOutcome::OpenFailed;
}

SaveOutcome Batch::Replace(const std::u16string& path, std::string_view bytes) {
  // Replace (or, for a name that is free after all, create) the file at path, under the file
  // layer's rules: links followed, a device or pipe written where it is, a write-protected file
  // or a folder left as it is.
  const std::string given = FsPath(path);
  const common::SafeWriteResult result =
      common::WriteFileReplacing(given, bytes, common::WriteMode::Replace, &synced_);
  if (!result.ok()) {
    save_reason_ = WriteReason(result);
    return FailedOutcome(result);
  }
  written_.insert(given);
  written_.insert(result.target);
  return SaveOutcome::OverwroteExisting;
}

BatchSummary RunBatch(const Settings& settings, const Selection& selection, StatusLog& log,
                      SaveQuestion& question, BatchProgress* progress) {
  Batch batch(settings, selection, log, question, progress);
  return batch.Run();
}

}  // namespace quenlite
