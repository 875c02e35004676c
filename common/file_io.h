#pragma once

// The one way both programs read and write files.
//
// Reading: a whole regular file into memory.
//
// Writing: a file is never left half written under its name. The bytes go to a temporary file
// beside the destination, which is synced to the disk and then moved into place (and the folder
// synced, so that the move lasts too); a run that writes many new files from sources it keeps
// may leave the new ones unsynced (SyncPolicy). The policy, the same for every caller:
// - an existing file keeps its permission bits and, where the system allows it, its owner and
//   group; a new file gets 0666 less the umask (and the folder's default ACL, if any);
// - a file whose write bits say no is refused ("Permission denied"), as `cp` refuses it, even
//   when the process could replace it (the super-user, or a writable folder);
// - symbolic links are followed and the file they name is written; the links stay. A loop is
//   refused with the system's reason; a link whose target does not exist is refused ("Not
//   writing through dangling symlink"), as `cp` does;
// - a device or a named pipe is written where it is, never replaced by a regular file; a folder
//   is refused;
// - a new file (WriteMode::CreateNew) is moved into place without replacing anything that
//   appeared there meanwhile, also where the file system has no no-replace rename or no hard
//   links;
// - the temporary file is removed on every failure, on destruction before Commit (every early
//   return), and, once RemoveTemporariesOnEndingSignals has been called, on SIGINT, SIGTERM,
//   SIGHUP and SIGQUIT.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// --- reading --------------------------------------------------------------------------------

enum class ReadError {
  None,
  CannotOpen,  // error_number says why
  Folder,      // the path names a folder
  NotRegular,  // a device, pipe or socket: refused before anything is read from it
  CannotRead,  // error_number says why
  NoMemory,    // too large to hold
};

struct ReadResult {
  ReadError error = ReadError::None;
  int error_number = 0;
  bool ok() const { return error == ReadError::None; }
};

// Reads the whole regular file at path into bytes (replacing what it held). Opening never waits
// for a writer of a named pipe.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes);

// The reason in the system's words: "No such file or directory", "Is a directory", "Not a
// regular file", "Not enough memory".
std::string ReadFailureReason(const ReadResult& result);

// --- writing --------------------------------------------------------------------------------

// Why a file could not be written. Whatever the reason, an existing file at the destination
// is left exactly as it was.
enum class SafeWriteError {
  None,
  NotAFile,       // the destination (or what its links name) is a folder
  Refused,        // write-protected, a loop of links or a dangling link
  Exists,         // a new file: something appeared at the destination meanwhile
  CannotCreate,   // no new file can be made in the destination's folder (missing, read-only)
  CannotWrite,    // writing the bytes failed or stopped short (disk full, quota, I/O error)
  CannotReplace,  // the finished file could not be moved into place
};

struct SafeWriteResult {
  SafeWriteError error = SafeWriteError::None;
  int error_number = 0;  // errno of the call that failed; 0 for a dangling link
  std::string target;    // the file actually written (the destination, its links followed)

  bool ok() const { return error == SafeWriteError::None; }
};

enum class WriteMode {
  Replace,    // create the file or replace what is there (following links)
  CreateNew,  // create the file; fail with Exists when anything is at the path by then
};
// In both modes, a file that did not exist when the write began is created without replacing
// anything that appeared at its name meanwhile (Exists then).

// Which files are synced to the disk before they are moved into place. A file that replaces
// another is always synced, since after a crash the old content must be there or the whole new
// one. A batch writing many new files from sources it keeps may leave them to the system's own
// write-back, as cp does: a crash can then lose only output that can be made again, and the
// per-file syncs (a journal commit and a cache flush each, milliseconds) would otherwise
// dominate a batch of many small files.
enum class SyncPolicy {
  Always,        // every file and its folder
  ReplacedOnly,  // only files that replace an existing one
};

// Writes a file piece by piece under the policy above; the destination changes only at Commit.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Follows the links of path (Replace) and makes the temporary file, or opens a device or
  // pipe. False result: nothing was made.
  SafeWriteResult Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Appends bytes; after a failure nothing more is written, and Commit reports the failure.
  void Write(std::string_view bytes);
  // Syncs the file (as the policy says), moves it into place and syncs the folder. On failure
  // the temporary file is removed.
  SafeWriteResult Commit(SyncPolicy sync = SyncPolicy::Always);
  // Removes the temporary file; the destination stays as it was.
  void Abandon();
  // Whether the destination is a device or a pipe, written directly.
  bool in_place() const { return in_place_; }

 private:
  SafeWriteResult Fail(SafeWriteError error, int error_number);
  void Forget();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int slot_ = -1;  // where the signal handler finds temp_
  bool in_place_ = false;
  bool new_file_ = false;  // nothing was at the target when the write began
  int write_errno_ = 0;  // of the first failed write
};

// Open, Write and Commit in one.
SafeWriteResult WriteFileReplacing(const std::string& path, std::string_view data,
                                   WriteMode mode = WriteMode::Replace,
                                   SyncPolicy sync = SyncPolicy::Always);

// The reason alone, in the system's words ("Permission denied", "Not writing through dangling
// symlink").
std::string WriteFailureReason(const SafeWriteResult& result);

// One line for the user: what went wrong and the reason, e.g.
// "cannot create a file in /home/me/ro: Permission denied".
std::string DescribeWriteFailure(const SafeWriteResult& result);

// Writes every byte to fd, going on after interruptions; 0, or the errno of the failure
// (ENOSPC for a write that stores nothing).
int WriteAll(int fd, std::string_view bytes);

// --- signals --------------------------------------------------------------------------------

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove every temporary file being written and then
// end the program as the signal would have. A signal that is ignored when this is called (a
// program started by nohup, or in the background of a shell) stays ignored.
void RemoveTemporariesOnEndingSignals();

// Removes every temporary file being written at this moment. Safe in a signal handler.
void RemoveTemporaryFiles();

}  // namespace common
