#pragma once

// The user's own readings: every reading the user sets by hand is remembered with its base, how
// often it was chosen and when last, and is offered first the next time that base is read.
//
// The list is kept as plain UTF-8 text a person can read and edit, one pair a line:
//   base<TAB>reading[<TAB>times used[<TAB>last used as YYYY-MM-DD]]
// A line beginning with '#' is a comment and a blank line is passed over, so a hand-written
// two-column file reads. Lines are kept in the order of use: the last line is the most recent
// choice. Bound to a file, the list writes it whole after every change, through the common file
// layer (a temporary file moved into place), so that a crash leaves the previous list or the new
// one, never half of either.
//
// Several programs may learn into one file (two Orvi windows, each its own process): before each
// change the list takes in what another wrote to the file since this one last read or wrote it,
// so that neither loses the other's choices.
//
// A file that cannot be read or does not parse is never written: the list stays empty and
// learning is off for as long as it is open, so that the user can mend the file (the message
// names it and the line) without losing what it held.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvi {

struct UserReading {
  std::u16string base;
  std::u16string reading;
  std::int64_t times_used = 1;
  std::string last_used;  // YYYY-MM-DD, or empty when the file did not say

  bool operator==(const UserReading&) const = default;
};

// Where a list of the user's readings is read from, and why it could not be.
struct UserReadingsStatus {
  enum class Kind { Ok, Missing, Unreadable, Malformed, CannotWrite };
  Kind kind = Kind::Ok;
  std::int64_t line = 0;  // the first bad line (Malformed), counted from 1
  std::string message;    // for the user: names the file, the line and what is wrong

  bool ok() const { return kind == Kind::Ok || kind == Kind::Missing; }
};

// A place in a line where a base of the list stands.
struct UserBaseMatch {
  std::size_t start = 0;
  std::size_t length = 0;
  const UserReading* entry = nullptr;  // the base's preferred reading
};

class UserReadings {
 public:
  UserReadings() = default;
  UserReadings(const UserReadings&) = delete;
  UserReadings& operator=(const UserReadings&) = delete;

  // --- the list ---

  // A reading chosen by hand: a new pair (used once), or the pair's count raised by one; either
  // way it becomes the most recent choice, dated `when` (YYYY-MM-DD). A pair with an empty base
  // or reading, or a base or reading holding a tab or a line break, is not learned; nor is
  // anything while learning is off. Bound to a file, the list is written; false when the pair
  // was not learned or the file could not be written (status() says why).
  bool Record(std::u16string_view base, std::u16string_view reading, std::string_view when);

  // The base's readings, the most recent choice first (by last used date, then by the order of
  // use); empty when the list does not know the base.
  std::vector<const UserReading*> ReadingsOf(std::u16string_view base) const;
  // The reading to take for the base: the most recent choice, or null.
  const UserReading* Preferred(std::u16string_view base) const;

  // The length of the longest base of the list that stands in line at pos; 0 when none does.
  std::size_t LongestBaseAt(std::u16string_view line, std::size_t pos) const;
  // The bases standing in line, from its start: at each place the longest one, and the search
  // goes on after it.
  std::vector<UserBaseMatch> FindBases(std::u16string_view line) const;

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // In the order of use, the most recent last.
  const UserReading& entry(std::size_t k) const { return entries_[k]; }

  // --- editing (the User Readings dialog); each writes a bound file ---

  // Replaces entry k. False when the new values are not a valid entry (empty base or reading, a
  // tab or line break in them, a count below 1, a date not YYYY-MM-DD) or the pair is already
  // another entry; the list is then as it was.
  bool Replace(std::size_t k, const UserReading& entry);
  bool Remove(std::size_t k);
  // Adds every pair of `other`: a known pair adds its count and keeps the later date, a new one
  // is appended in other's order.
  bool Merge(const UserReadings& other);
  void Clear();

  // --- learning switch ---
  bool learning() const { return learning_ && writable_; }
  void set_learning(bool on) { learning_ = on; }

  // --- text form ---

  // Reads the text form (UTF-8, an optional signature, LF or CR LF line ends), replacing the
  // list. On a bad line the list is left empty and the status names the line; `name` is the
  // file's name for the message.
  UserReadingsStatus Parse(std::string_view bytes, const std::string& name);
  // The text form, with a comment line on top; every column is written.
  std::string Serialize() const;

  // --- the file ---

  // Reads the file at path and binds the list to it. A missing file is an empty list, written
  // on the first change. An unreadable or malformed file leaves the list empty and unbound:
  // nothing will write it, and learning is off (learning() answers false).
  UserReadingsStatus Open(const std::string& path);
  // Reads a file into the list without binding it (import, the command line).
  UserReadingsStatus ReadFile(const std::string& path);
  // Writes the list to path (export); status Ok or CannotWrite.
  UserReadingsStatus WriteFile(const std::string& path) const;
  const std::string& path() const { return path_; }
  // Whether changes are written to a file (not when the file could not be read).
  bool bound() const { return !path_.empty() && writable_; }
  // The state of the bound file after the last read or write.
  const UserReadingsStatus& status() const { return status_; }
  // Counts the times the list took in a file another program had changed; a view of the list
  // shows it again when this changes.
  std::uint64_t generation() const { return generation_; }

 private:
  // What identifies one version of a file: another write replaces or changes it.
  struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const std::string& path);

  void Index();
  bool Save();
  // Takes in the bound file when another program changed it since this list last read or wrote
  // it. False when it can no longer be read or parsed: the list then writes it no more.
  bool Refresh();
  std::optional<std::size_t> Find(std::u16string_view base, std::u16string_view reading) const;
  void Append(UserReading entry);

  std::vector<UserReading> entries_;
  // Base -> indexes of its entries in entries_.
  std::unordered_map<std::u16string, std::vector<std::size_t>> by_base_;
  // First character of a base -> the lengths of the bases beginning with it, longest first.
  std::unordered_map<char16_t, std::vector<std::size_t>> lengths_;
  std::string path_;
  FileStamp stamp_;  // of the bound file as last read or written
  std::uint64_t generation_ = 0;
  UserReadingsStatus status_;
  bool learning_ = true;
  bool writable_ = true;
};

// The default place of the user's list: $XDG_DATA_HOME/orvi/user-readings.tsv, or
// ~/.local/share/orvi/user-readings.tsv when XDG_DATA_HOME is unset, empty or not absolute.
// Empty when neither that nor HOME is known.
std::string DefaultUserReadingsPath();

// Today's date in local time, YYYY-MM-DD.
std::string TodayIsoDate();

// Whether text is a date YYYY-MM-DD (month 01-12, day 01-31).
bool IsIsoDate(std::string_view text);

}  // namespace orvi
