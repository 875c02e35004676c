#include "converter/core/batch.h"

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
TagConversionOptions TagOptionsOf(const Settings& settings) {
  TagConversionOptions options;
  options.source = settings.source_tag_type;
  options.destination = settings.destination_tag_type;
  options.add_br = settings.add_break_at_line_ends;
  return options;
}

FormatConversionOptions FormatOptionsOf(const Settings& settings) {
  FormatConversionOptions options;
  options.source = settings.source_format;
  options.destination = settings.destination_format;
  return options;
}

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
                             const std::function<bool(std::u16string_view)>& taken,
                             unsigned* next) {
  const std::size_t slash = path.find_last_of(kPathSeparator);
  const std::size_t name_start = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot <= name_start) dot = path.size();
  const std::u16string_view stem = path.substr(0, dot);
  const std::u16string_view extension = path.substr(dot);
  for (unsigned n = next != nullptr && *next > 2 ? *next : 2;; ++n) {
    std::u16string candidate(stem);
    candidate += U16(" (" + std::to_string(n) + ")");
    candidate += extension;
    if (!taken(candidate)) {
      if (next != nullptr) *next = n;
      return candidate;
    }
  }
}

std::u16string EscapeForLog(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    unsigned byte = 0;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      byte = c;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {  // a byte of a name that is not UTF-8
      byte = c - 0xDC00u;
    } else {
      out.push_back(c);
      continue;
    }
    out.push_back(u'\\');
    if (c == u'\n') {
      out.push_back(u'n');
    } else if (c == u'\r') {
      out.push_back(u'r');
    } else if (c == u'\t') {
      out.push_back(u't');
    } else {
      out.push_back(u'x');
      out.push_back(static_cast<char16_t>(kHex[byte >> 4]));
      out.push_back(static_cast<char16_t>(kHex[byte & 0xF]));
    }
  }
  return out;
}

std::u16string SummaryLine(const BatchSummary& summary) {
  std::string line = std::to_string(summary.processed) +
                     (summary.processed == 1 ? " file: " : " files: ") +
                     std::to_string(summary.written) + " written, ";
  if (summary.skipped > 0) line += std::to_string(summary.skipped) + " skipped, ";
  line += std::to_string(summary.failed) + " failed";
  if (summary.unreadable_folders > 0) {
    line += ", " + std::to_string(summary.unreadable_folders) +
            (summary.unreadable_folders == 1 ? " folder unreadable" : " folders unreadable");
  }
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
  pending_sources_.clear();
  next_free_.clear();

  counting_ = true;
  if (settings_.source_mode == SourceMode::Files) {
    summary_.total = static_cast<int>(selection_.source_names.size());
    for (const std::u16string& name : selection_.source_names) {
      if (const std::optional<FileId> id = IdOf(FsPath(selection_.source_folder + name))) {
        ++pending_sources_[*id];
      }
    }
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
  return summary_;
}

void Batch::WalkFolder(const std::u16string& folder) {
  const std::string fs_folder = FsPath(folder);
  // A folder that cannot be read is a source the batch cannot convert: it says so once, in
  // the processing pass, and the batch goes on.
  auto unreadable = [this, &folder](int error) {
    if (counting_) return;
    log_.LogStatus(u"read folder \"" + EscapeForLog(folder) + u"\": failed.");
    log_.LogStatus(u"    " + SystemReason(error));
    ++summary_.unreadable_folders;
  };
  DIR* dir = ::opendir(fs_folder.empty() ? "." : fs_folder.c_str());
  if (dir == nullptr) {
    unreadable(errno);
    return;
  }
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
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    if (entry->d_name[0] == '.') continue;
    names.emplace_back(entry->d_name);
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) {  // the names read so far are converted; the rest are not known
    unreadable(read_error);
  }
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
      if (known) ++pending_sources_[FileId(st.st_dev, st.st_ino)];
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
  // "prcoessing" is the log's established wording, misspelling included, and is kept on
  // purpose: people search their logs for it and scripts read it.
  log_.LogStatus(u"prcoessing \"" + EscapeForLog(path) + u"\".");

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
  const std::optional<FileId> source_id = IdOf(FsPath(path));
  std::optional<std::string> bytes = LoadFile(path, &load_reason);
  if (!bytes) {
    failure_reason_ = U16(load_reason);
    return false;
  }
  log_.LogStatus(u"  load file: succeeded.");
  // Read: from now on the file may be written over like any other destination.
  if (source_id) {
    const auto pending = pending_sources_.find(*source_id);
    if (pending != pending_sources_.end() && --pending->second <= 0) {
      pending_sources_.erase(pending);
    }
  }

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
  if (details.odd_byte) log_.LogStatus(OddByteLine());
  if (details.replaced > 0) log_.LogStatus(DecodeLossLine(details.code_page, details.replaced));
  std::u16string text = std::move(*decoded);
  decoded.reset();

  if (settings_.advanced.Active()) {
    failure = u"  apply advanced options: failed.";
    if (!locale_) locale_ = MappingLocale::FromUser(common::AnsiCodePage());
    StepResult result = ApplyAdvancedOptions(std::move(text), settings_.advanced, *locale_);
    if (!TakeStepResult(result, u"  apply advanced options: succeeded.",
                        u"  apply advanced options: succeeded.", text)) {
      return false;
    }
  }

  if (settings_.tag_type_conversion) {
    failure = u"  convert tags: failed.";
    StepResult result = ConvertTags(std::move(text), TagOptionsOf(settings_), log_);
    if (!TakeStepResult(result, u"  convert tags: succeeded.", u"  convert tags: bypassed.",
                        text)) {
      return false;
    }
  }

  if (settings_.format_conversion) {
    failure = u"  convert format: failed.";
    const FormatConversionOptions options = FormatOptionsOf(settings_);
    StepResult result = ConvertFormat(std::move(text), options, log_);
    if (!TakeStepResult(result, u"  convert format: succeeded.", u"  convert format: bypassed.",
                        text)) {
      return false;
    }
    if (result.dropped > 0) {
      log_.LogStatus(DroppedTimeTagsLine(options.destination, result.dropped));
    }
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
  log_.LogStatus(u"  generate dest. filename: \"" + EscapeForLog(*destination) +
                 u"\", succeeded.");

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

bool Batch::TakeStepResult(StepResult& result, std::u16string_view succeeded,
                           std::u16string_view bypassed, std::u16string& text) {
  if (result.outcome == StepOutcome::Failed) {
    failure_reason_ = std::move(result.reason);
    return false;
  }
  log_.LogStatus(result.outcome == StepOutcome::Bypassed ? bypassed : succeeded);
  text = std::move(result.text);
  CutAtNul(text);
  return true;
}

std::optional<Batch::FileId> Batch::IdOf(const std::string& fs_path) {
  struct stat st {};
  if (::stat(fs_path.c_str(), &st) != 0) return std::nullopt;
  return FileId(st.st_dev, st.st_ino);
}

bool Batch::WrittenByThisBatch(std::u16string_view path) const {
  if (written_.empty()) return false;
  const std::optional<FileId> id = IdOf(FsPath(path));
  return id && written_.count(*id) != 0;
}

void Batch::RememberWritten(const std::string& fs_path) {
  if (const std::optional<FileId> id = IdOf(fs_path)) written_.insert(*id);
}

bool Batch::PendingSource(std::u16string_view path) const {
  if (pending_sources_.empty()) return false;
  const std::optional<FileId> id = IdOf(FsPath(path));
  return id && pending_sources_.count(*id) != 0;
}

std::u16string Batch::NextFreeName(const std::u16string& base) {
  return FirstFreeName(base, PathExists, &next_free_[base]);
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
      common::WriteFileReplacing(fs_path, bytes, common::WriteMode::CreateNew,
                                 common::SyncPolicy::ReplacedOnly);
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
  // agreed to replace, taken because the name in base must not be written over.
  enum class OwnRename { None, Written, LinkToWritten, Source };
  OwnRename own_rename = OwnRename::None;
  std::u16string base;
  auto rename_own = [&](OwnRename why) {
    own_rename = why;
    base = path;
    path = NextFreeName(base);
  };
  // A name given in answer to the question: no folders are made for it.
  bool answered_name = false;
  SaveChoice choice = SaveChoice::Overwrite;  // what was chosen for an existing destination
  // A file this batch wrote, reached under its own name or through a link.
  auto written_by_batch = [this](const std::u16string& p) -> std::optional<OwnRename> {
    if (!WrittenByThisBatch(p)) return std::nullopt;
    struct stat st {};
    return ::lstat(FsPath(p).c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? OwnRename::LinkToWritten
                                                                      : OwnRename::Written;
  };
  if (const std::optional<OwnRename> why = written_by_batch(path)) rename_own(*why);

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
        RememberWritten(fs_path);
        const std::u16string shown = EscapeForLog(path);
        switch (own_rename) {
          case OwnRename::None: break;
          case OwnRename::Written:
            save_note_ = u"\"" + EscapeForLog(base) +
                         u"\" was written earlier in this batch; written as \"" + shown + u"\".";
            return SaveOutcome::Renamed;
          case OwnRename::LinkToWritten:
            save_note_ = u"\"" + EscapeForLog(base) +
                         u"\" leads to a file written earlier in this batch; written as \"" +
                         shown + u"\".";
            return SaveOutcome::Renamed;
          case OwnRename::Source:
            save_note_ = u"\"" + EscapeForLog(base) +
                         u"\" is a source of this batch not read yet; written as \"" + shown +
                         u"\".";
            return SaveOutcome::Renamed;
        }
        if (answered_name) {
          save_note_ = u"written as \"" + shown + u"\".";
          return choice == SaveChoice::Rename ? SaveOutcome::Renamed
                                              : SaveOutcome::OverwroteExisting;
        }
        return SaveOutcome::CreatedNew;
      }
      if (!lost_race) return failed;
    }
    if (own_rename != OwnRename::None) {  // the free name was taken meanwhile: the next one
      path = NextFreeName(base);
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

    // Overwrite, but never a file this batch wrote (the answer may name one, or a link may
    // lead to one) nor a source it has still to read.
    if (const std::optional<OwnRename> why = written_by_batch(path)) {
      rename_own(*why);
      continue;
    }
    if (PendingSource(path)) {
      rename_own(OwnRename::Source);
      continue;
    }
    const SaveOutcome outcome = Replace(path, bytes);
    if (outcome == SaveOutcome::OverwroteExisting && answered_name && path != generated) {
      save_note_ = u"written as \"" + EscapeForLog(path) + u"\".";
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
      common::WriteFileReplacing(given, bytes, common::WriteMode::Replace);
  if (!result.ok()) {
    save_reason_ = WriteReason(result);
    return FailedOutcome(result);
  }
  RememberWritten(result.target);
  return SaveOutcome::OverwroteExisting;
}

BatchSummary RunBatch(const Settings& settings, const Selection& selection, StatusLog& log,
                      SaveQuestion& question, BatchProgress* progress) {
  Batch batch(settings, selection, log, question, progress);
  return batch.Run();
}

}  // namespace quenlite
