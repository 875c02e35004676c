#pragma once

#include <string>
#include <string_view>

namespace common {

// Why a file could not be written. Whatever the reason, an existing file at the destination
// is left exactly as it was.
enum class SafeWriteError {
  None,
  NotAFile,       // the destination (or what its symbolic link names) is a folder or device
  CannotCreate,   // no new file can be made in the destination's folder (missing, read-only)
  CannotWrite,    // writing the bytes failed or stopped short (disk full, quota, I/O error)
  CannotReplace,  // the finished file could not be moved over the destination
};

struct SafeWriteResult {
  SafeWriteError error = SafeWriteError::None;
  int error_number = 0;  // errno of the call that failed
  std::string target;    // the file actually written (the destination, its links followed)

  bool ok() const { return error == SafeWriteError::None; }
};

// Writes `data` as the whole content of the file at `path` without ever leaving a partial file
// there: the bytes go to a new file beside the destination, which is flushed to the disk and
// only then renamed over the destination. A symbolic link is followed and the file it names is
// replaced, the link itself stays. An existing file's permission bits (and, where allowed, its
// owner and group) carry over to the new one; a new file gets the usual 0666 less the umask.
// On failure the temporary file is removed again.
SafeWriteResult WriteFileReplacing(const std::string& path, std::string_view data);

// Writes a file piece by piece with the guarantee of WriteFileReplacing: the pieces go to a new
// file beside the destination, which is flushed to the disk and renamed over the destination only
// by Commit. Destroying an uncommitted file removes the new file again.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Follows the links of path and makes the new file, with the permissions WriteFileReplacing
  // gives it.
  SafeWriteResult Open(const std::string& path);
  // Appends bytes; after a failure nothing more is written, and Commit reports the failure.
  void Write(std::string_view bytes);
  // Flushes the new file and moves it over the destination; on failure it is removed.
  SafeWriteResult Commit();
  // Removes the new file; the destination stays as it was.
  void Abandon();
  // The new file, while it exists (to remove it from a signal handler).
  const std::string& temporary_path() const { return temp_; }

 private:
  SafeWriteResult Fail(SafeWriteError error, int error_number);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int write_errno_ = 0;  // of the first failed write
};

// One line for the user: what went wrong and the system's reason, e.g.
// "cannot create a file in /home/me/ro: Permission denied".
std::string DescribeWriteFailure(const SafeWriteResult& result);

}  // namespace common
