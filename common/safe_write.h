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

// One line for the user: what went wrong and the system's reason, e.g.
// "cannot create a file in /home/me/ro: Permission denied".
std::string DescribeWriteFailure(const SafeWriteResult& result);

}  // namespace common
