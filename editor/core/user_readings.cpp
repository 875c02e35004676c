/*
 * Keeps the user's own readings of bases in a tab-separated UTF-8 file. The entries sit in
 * entries_ in file order. by_base_ maps each base to its entry indices, and lengths_ maps a first
 * character to the distinct base lengths, longest first. Open reads the file and binds the list to
 * its path. Each change (Record, Replace, Remove, Merge) first calls Refresh to take in edits
 * another program made, then changes the list, and Save rewrites the whole file. Any erase or
 * in-place change must be followed by Index, because the indices held in by_base_ shift.
 */
#include "editor/core/user_readings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/file_io.h"
#include "common/utf_codecs.h"

namespace orvi {

namespace {

// Serialize writes this first; Parse skips it as a '#' line.
constexpr std::string_view kHeader =
    "# Orvi's user readings: base, reading, times used, last used (YYYY-MM-DD)\n";

// Tabs, line ends and zeros would break the one-line, tab-separated form Serialize writes.
bool ValidText(std::u16string_view s) {
  if (s.empty()) return false;
  for (char16_t c : s) {
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == 0) return false;
  }
  return true;
}

std::string Utf8(std::u16string_view s) {
  std::string out;
  std::size_t lone = 0;
  common::detail::EncodeUtf8(s, out, lone);
  return out;
}

// Splits a line at its tabs.
std::vector<std::string_view> Columns(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t tab = line.find('\t');
    out.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return out;
    line.remove_prefix(tab + 1);
  }
}

// Creates the folders above path that do not exist yet (0700 for new ones: the list is the
// user's own).
void MakeParentFolders(const std::string& path) {
  // Starting at 1 keeps an absolute path from asking for the folder "". Only the parts before a
  // slash are made, so the file itself is not. The walk stops at the first mkdir that fails for a
  // reason other than the folder already existing.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

bool IsIsoDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  // Only the ranges 01 to 12 and 01 to 31 are checked, not the day against its month.
  const int month = (t[5] - '0') * 10 + (t[6] - '0');
  const int day = (t[8] - '0') * 10 + (t[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string TodayIsoDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// XDG_DATA_HOME counts only when it is an absolute path. With neither it nor a non-empty HOME, the
// result is empty.
std::string DefaultUserReadingsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data && data[0] == '/') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') return {};
    folder = std::string(home) + "/.local/share";
  }
  return folder + "/orvi/user-readings.tsv";
}

std::optional<std::size_t> UserReadings::Find(std::u16string_view base,
                                              std::u16string_view reading) const {
  const auto it = by_base_.find(std::u16string(base));
  if (it == by_base_.end()) return std::nullopt;
  for (std::size_t k : it->second) {
    if (entries_[k].reading == reading) return k;
  }
  return std::nullopt;
}

// The base must be non-empty, since its first character keys lengths_. upper_bound with greater<>
// keeps the lengths descending without duplicates: adding 2 to {3, 1} gives {3, 2, 1}.
void UserReadings::Append(UserReading entry) {
  entries_.push_back(std::move(entry));
  const std::size_t k = entries_.size() - 1;
  const UserReading& e = entries_[k];
  by_base_[e.base].push_back(k);
  std::vector<std::size_t>& lengths = lengths_[e.base[0]];
  if (std::find(lengths.begin(), lengths.end(), e.base.size()) == lengths.end()) {
    lengths.insert(std::upper_bound(lengths.begin(), lengths.end(), e.base.size(),
                                    std::greater<>()),
                   e.base.size());
  }
}

// Moves the entries out and appends them back in order, so both maps are rebuilt from nothing.
void UserReadings::Index() {
  std::vector<UserReading> entries;
  entries.swap(entries_);
  by_base_.clear();
  lengths_.clear();
  for (UserReading& e : entries) Append(std::move(e));
}

// Device, inode, size and modification time in nanoseconds together reveal a file replaced by
// rename as well as one rewritten in place. A missing file gives exists false.
UserReadings::FileStamp UserReadings::StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return stamp;
}

// Fails only when a changed file will not read. The list then stops being writable, so later
// changes do not overwrite the file. A removed file keeps the list in memory for the next Save.
bool UserReadings::Refresh() {
  if (!bound()) return true;
  const FileStamp now = StampOf(path_);
  if (now == stamp_ || !now.exists) return true;  // unchanged, or removed: written again anew
  UserReadings disk;
  const UserReadingsStatus read = disk.ReadFile(path_);
  if (read.kind != UserReadingsStatus::Kind::Ok) {
    writable_ = false;
    status_ = read;
    status_.message += " (changed by another program; the file is left as it is and readings "
                       "set by hand are not learned until it is mended)";
    return false;
  }
  // The file as the other program left it, its deletions too; a change of this list that could
  // not be written (a pair the file does not have) is kept.
  const bool unsaved = status_.kind == UserReadingsStatus::Kind::CannotWrite;
  std::vector<UserReading> mine;
  mine.swap(entries_);
  entries_ = std::move(disk.entries_);
  Index();
  if (unsaved) {
    for (UserReading& e : mine) {
      if (!Find(e.base, e.reading)) Append(std::move(e));
    }
  }
  stamp_ = now;
  ++generation_;
  return true;
}

// The stamp is taken right after writing, so the next Refresh does not mistake this program's own
// write for another's.
bool UserReadings::Save() {
  if (!bound()) return true;
  MakeParentFolders(path_);
  const common::SafeWriteResult written = common::WriteFileReplacing(path_, Serialize());
  if (written.ok()) {
    stamp_ = StampOf(path_);
    status_ = {};
    return true;
  }
  status_.kind = UserReadingsStatus::Kind::CannotWrite;
  status_.line = 0;
  status_.message = "cannot write the user readings " + path_ + ": " +
                    common::WriteFailureReason(written);
  return false;
}

// A known pair moves to the end with its count raised by one; a new pair starts at 1. A `when`
// that is no ISO date leaves the old date, or none.
bool UserReadings::Record(std::u16string_view base, std::u16string_view reading,
                          std::string_view when) {
  if (!learning() || !ValidText(base) || !ValidText(reading) || !Refresh()) return false;
  UserReading entry;
  if (const auto k = Find(base, reading)) {
    entry = std::move(entries_[*k]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*k));
    Index();
    ++entry.times_used;
  } else {
    entry.base.assign(base);
    entry.reading.assign(reading);
    entry.times_used = 1;
  }
  if (IsIsoDate(when)) entry.last_used.assign(when);
  Append(std::move(entry));
  return Save();
}

std::vector<const UserReading*> UserReadings::ReadingsOf(std::u16string_view base) const {
  std::vector<const UserReading*> out;
  const auto it = by_base_.find(std::u16string(base));
  if (it == by_base_.end()) return out;
  // Later in the list is more recent; a later date more recent still (an imported or
  // hand-edited line may stand after a more recent one).
  for (auto k = it->second.rbegin(); k != it->second.rend(); ++k) out.push_back(&entries_[*k]);
  std::stable_sort(out.begin(), out.end(), [](const UserReading* a, const UserReading* b) {
    return a->last_used > b->last_used;
  });
  return out;
}

const UserReading* UserReadings::Preferred(std::u16string_view base) const {
  const auto readings = ReadingsOf(base);
  return readings.empty() ? nullptr : readings.front();
}

// Lengths are tried longest first, so the first base found is the longest one starting at pos.
std::size_t UserReadings::LongestBaseAt(std::u16string_view line, std::size_t pos) const {
  if (pos >= line.size()) return 0;
  const auto it = lengths_.find(line[pos]);
  if (it == lengths_.end()) return 0;
  for (std::size_t n : it->second) {
    if (n > line.size() - pos) continue;
    if (by_base_.contains(std::u16string(line.substr(pos, n)))) return n;
  }
  return 0;
}

// Greedy and left to right: after a match the scan resumes past it, so matches never overlap.
// Positions matching no base are stepped over one at a time.
std::vector<UserBaseMatch> UserReadings::FindBases(std::u16string_view line) const {
  std::vector<UserBaseMatch> out;
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t n = LongestBaseAt(line, pos);
    if (n == 0) {
      ++pos;
      continue;
    }
    out.push_back({pos, n, Preferred(line.substr(pos, n))});
    pos += n;
  }
  return out;
}

// `k` indexes the list as it stood before Refresh. The old pair is copied so that its entry can be
// found again afterwards.
bool UserReadings::Replace(std::size_t k, const UserReading& entry) {
  if (k >= entries_.size() || !ValidText(entry.base) || !ValidText(entry.reading) ||
      entry.times_used < 1 || (!entry.last_used.empty() && !IsIsoDate(entry.last_used))) {
    return false;
  }
  // The entry is found again by its pair after taking in another program's changes.
  const UserReading old = entries_[k];
  if (!Refresh()) return false;
  const auto at = Find(old.base, old.reading);
  const auto same = Find(entry.base, entry.reading);
  // An edit that would turn this entry into another existing pair is refused rather than making a
  // duplicate.
  if (same && same != at) return false;
  if (at) {
    entries_[*at] = entry;
    Index();
  } else {
    Append(entry);  // the other program deleted it meanwhile: the edit brings it back
  }
  return Save();
}

// The entry is found again by its pair after Refresh, as in Replace.
bool UserReadings::Remove(std::size_t k) {
  if (k >= entries_.size()) return false;
  const UserReading old = entries_[k];
  if (!Refresh()) return false;
  const auto at = Find(old.base, old.reading);
  if (!at) return true;  // deleted meanwhile by another program
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*at));
  Index();
  return Save();
}

// A pair in both lists gets the sum of the counts and the later date. The other list's new pairs
// are appended in its order. In-place changes keep the base, so no Index is needed.
bool UserReadings::Merge(const UserReadings& other) {
  if (!Refresh()) return false;
  for (const UserReading& e : other.entries_) {
    if (const auto k = Find(e.base, e.reading)) {
      UserReading& mine = entries_[*k];
      mine.times_used += e.times_used;
      if (e.last_used > mine.last_used) mine.last_used = e.last_used;
    } else {
      Append(e);
    }
  }
  return Save();
}

void UserReadings::Clear() {
  entries_.clear();
  Index();
}

// Any bad line clears the whole list and reports its line number, counting blank and comment
// lines. A UTF-8 signature at the start is dropped.
UserReadingsStatus UserReadings::Parse(std::string_view bytes, const std::string& name) {
  Clear();
  UserReadingsStatus status;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto bad = [&](std::int64_t line, const std::string& what) {
    Clear();
    status.kind = UserReadingsStatus::Kind::Malformed;
    status.line = line;
    status.message = name + ": line " + std::to_string(line) + ": " + what;
    return status;
  };
  std::int64_t number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line may lack a final newline.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> columns = Columns(line);
    if (columns.size() < 2) return bad(number, "no tab between base and reading");
    if (columns.size() > 4) return bad(number, "more than four columns");
    UserReading entry;
    if (!common::detail::DecodeUtf8(columns[0], entry.base) ||
        !common::detail::DecodeUtf8(columns[1], entry.reading) ||
        line.find('\0') != std::string_view::npos) {
      return bad(number, "not UTF-8 text");
    }
    if (entry.base.empty()) return bad(number, "the base is empty");
    if (entry.reading.empty()) return bad(number, "the reading is empty");
    if (!ValidText(entry.base) || !ValidText(entry.reading)) {
      return bad(number, "a line break inside the base or the reading");
    }
    // An empty or missing count or date column leaves the entry's default.
    if (columns.size() > 2 && !columns[2].empty()) {
      const std::string_view t = columns[2];
      const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), entry.times_used);
      if (ec != std::errc() || p != t.data() + t.size() || entry.times_used < 1) {
        return bad(number, "times used is not a whole number above 0");
      }
    }
    if (columns.size() > 3 && !columns[3].empty()) {
      if (!IsIsoDate(columns[3])) return bad(number, "last used is not a date YYYY-MM-DD");
      entry.last_used.assign(columns[3]);
    }
    // The earlier entry is erased and Index run before the merged one is appended, so by_base_
    // never holds a stale index.
    if (const auto k = Find(entry.base, entry.reading)) {
      // The same pair twice: one entry, both counts, the later date, at the later place.
      UserReading known = std::move(entries_[*k]);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*k));
      Index();
      entry.times_used += known.times_used;
      if (known.last_used > entry.last_used) entry.last_used = std::move(known.last_used);
    }
    Append(std::move(entry));
  }
  return status;
}

// Always four columns; an entry without a date writes an empty last column.
std::string UserReadings::Serialize() const {
  std::string out(kHeader);
  for (const UserReading& e : entries_) {
    out += Utf8(e.base);
    out += '\t';
    out += Utf8(e.reading);
    out += '\t';
    out += std::to_string(e.times_used);
    out += '\t';
    out += e.last_used;
    out += '\n';
  }
  return out;
}

UserReadingsStatus UserReadings::ReadFile(const std::string& path) {
  Clear();
  std::string bytes;
  const common::ReadResult read = common::ReadWholeFile(path, bytes);
  if (!read.ok()) {
    UserReadingsStatus status;
    // Only a file that could not be opened because it does not exist counts as missing; every
    // other failure is unreadable.
    const bool missing = read.error == common::ReadError::CannotOpen && read.error_number == ENOENT;
    status.kind = missing ? UserReadingsStatus::Kind::Missing : UserReadingsStatus::Kind::Unreadable;
    status.message = "cannot read the user readings " + path + ": " +
                     common::ReadFailureReason(read);
    return status;
  }
  return Parse(bytes, path);
}

// The stamp is taken after reading, so the first Refresh sees the file as read unless it changes
// again.
UserReadingsStatus UserReadings::Open(const std::string& path) {
  path_.clear();
  writable_ = true;
  status_ = ReadFile(path);
  path_ = path;
  stamp_ = StampOf(path);
  // A missing file is no error; the list starts empty and stays writable.
  if (status_.kind == UserReadingsStatus::Kind::Missing) {
    status_.message.clear();  // a new list, made at the first change
  } else if (!status_.ok()) {
    writable_ = false;
    status_.message += " (the file is left as it is; readings set by hand are not learned until "
                       "it is mended)";
  }
  return status_;
}

// Writes a copy to any path without binding to it; the stamp and status stay as they were.
UserReadingsStatus UserReadings::WriteFile(const std::string& path) const {
  UserReadingsStatus status;
  const common::SafeWriteResult written = common::WriteFileReplacing(path, Serialize());
  if (!written.ok()) {
    status.kind = UserReadingsStatus::Kind::CannotWrite;
    status.message = "cannot write " + path + ": " + common::WriteFailureReason(written);
  }
  return status;
}

}  // namespace orvi
