#include "common/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

namespace common {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- the temporary files a signal handler removes ----------------------------------------------

// A fixed table, so that the handler needs neither memory nor locks: a slot is claimed (1),
// filled and then published (2); the handler unlinks every published path.
constexpr int kSlots = 16;
constexpr std::size_t kSlotPath = PATH_MAX + 64;
struct Slot {
  std::atomic<int> state{0};
  char path[kSlotPath];
};
Slot g_slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

// Publishes path; -1 when it does not fit or every slot is taken (the file is then still
// removed on failure and on destruction, only not by a signal).
int ClaimSlot(const std::string& path) {
  if (path.size() >= kSlotPath) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (g_slots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
      g_slots[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void ReleaseSlot(int& slot) {
  if (slot >= 0) g_slots[slot].state.store(0);
  slot = -1;
}

// Holds the ending signals back on this thread while alive.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

extern "C" void RemoveTemporariesAndEnd(int signal_number) {
  RemoveTemporaryFiles();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered when the handler returns: the program ends by it
}

// --- names and links -----------------------------------------------------------------------

// Six letters or digits that differ from call to call and from process to process.
std::string UniqueSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t x = counter.fetch_add(1) + (static_cast<std::uint64_t>(::getpid()) << 40) +
                    static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull +
                    static_cast<std::uint64_t>(now.tv_sec);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(6, 'x');
  for (char& c : s) {
    c = kChars[x % 62];
    x /= 62;
  }
  return s;
}

// ".NAME.abc123" beside target; a long name is shortened so that the temporary name stays
// within the 255 bytes a name may have.
std::string TemporaryName(const std::string& target) {
  return Folder(target) + "/." + BaseName(target).substr(0, 200) + "." + UniqueSuffix();
}

// Follows symbolic links from path until a path that is not one (it may not exist). 0, or the
// errno of a loop or an unreadable link. dangling: a link was followed to nothing.
int FollowLinks(std::string path, std::string& target, bool& dangling) {
  dangling = false;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      dangling = hops > 0 && errno == ENOENT;
      target = path;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = path;
      return 0;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= sizeof buffer) return ENAMETOOLONG;
    std::string link(buffer, static_cast<std::size_t>(n));
    path = (!link.empty() && link[0] == '/') ? link : Folder(path) + "/" + link;
  }
  return ELOOP;
}

// Whether the file's write bits refuse this process. The super-user passes every permission
// check, so for it the bits alone decide: a file with no write bit at all is write-protected.
bool WriteProtected(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Errors by which a file system says it cannot do a call at all, rather than that this call
// failed: the next way is tried.
bool NotSupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EPERM || error == EXDEV || error == EMLINK;
}

// Moves temp to target unless something is at target (EEXIST then). 0, or the errno.
int MoveNew(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  int error = errno;
  if (!NotSupported(error)) return error;
  // No atomic no-replace rename: a hard link fails just as well when the name is taken.
  if (::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  error = errno;
  if (!NotSupported(error)) return error;
  // Neither (exFAT, some network shares): the name is claimed by an empty file created
  // exclusively, and the finished file renamed over it. The signals are held on this thread
  // meanwhile, so that the empty file is not left behind by one; and it is no longer offered to
  // the signal handler (which another thread may run) before the rename, so that the finished
  // file can never be removed in its place.
  EndingSignalsHeld held;
  int slot = ClaimSlot(target);
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error = errno;
    ReleaseSlot(slot);
    return error;
  }
  ::close(fd);
  ReleaseSlot(slot);
  error = ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
  if (error != 0) ::unlink(target.c_str());
  return error;
}

void SyncFolder(const std::string& folder) {
  // A folder that cannot be opened or synced changes nothing about the file itself.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

SafeWriteResult Result(SafeWriteError error, int error_number, const std::string& target) {
  SafeWriteResult r;
  r.error = error;
  r.error_number = error_number;
  r.target = target;
  return r;
}

}  // namespace

// --- reading ---------------------------------------------------------------------------------

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  ReadResult result;
  // O_NONBLOCK: opening a pipe must not wait for a writer; only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result.error = ReadError::CannotOpen;
    result.error_number = errno;
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = ReadError::CannotRead;
    result.error_number = errno;
  } else if (S_ISDIR(st.st_mode)) {
    result.error = ReadError::Folder;
    result.error_number = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    result.error = ReadError::NotRegular;
  } else {
    try {
      // One buffer of the file's size, read into directly; a file that grew meanwhile is read
      // on to its end, one that shrank is taken as it now is.
      bytes.clear();
      bytes.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      char more[65536];
      for (;;) {
        const bool full = done == bytes.size();
        const ssize_t n = full ? ::read(fd, more, sizeof more)
                               : ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          result.error = ReadError::CannotRead;
          result.error_number = errno;
          break;
        }
        if (n == 0) break;
        if (full) bytes.append(more, static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
      }
      bytes.resize(done);
    } catch (const std::bad_alloc&) {
      result.error = ReadError::NoMemory;
      result.error_number = ENOMEM;
    }
    if (!result.ok()) std::string().swap(bytes);
  }
  ::close(fd);
  return result;
}

std::string ReadFailureReason(const ReadResult& result) {
  switch (result.error) {
    case ReadError::None: return std::string();
    case ReadError::NotRegular: return "Not a regular file";
    case ReadError::NoMemory: return "Not enough memory";
    case ReadError::CannotOpen:
    case ReadError::Folder:
    case ReadError::CannotRead: break;
  }
  return std::strerror(result.error_number);
}

// --- writing ---------------------------------------------------------------------------------

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Forget() {
  temp_.clear();
  ReleaseSlot(slot_);
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  Forget();
}

SafeWriteResult ReplacingFile::Fail(SafeWriteError error, int error_number) {
  Abandon();
  return Result(error, error_number, target_);
}

SafeWriteResult ReplacingFile::Open(const std::string& path, WriteMode mode) {
  Abandon();
  in_place_ = false;
  new_file_ = false;
  write_errno_ = 0;
  target_ = path;
  if (path.empty()) return Fail(SafeWriteError::CannotCreate, ENOENT);

  struct stat existing;
  bool exists = false;
  if (mode == WriteMode::Replace) {
    bool dangling = false;
    if (const int error = FollowLinks(path, target_, dangling); error != 0) {
      return Fail(SafeWriteError::Refused, error);
    }
    if (dangling) return Fail(SafeWriteError::Refused, 0);
    exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return Fail(SafeWriteError::NotAFile, EISDIR);
    if (exists && WriteProtected(target_, existing)) return Fail(SafeWriteError::Refused, EACCES);
    if (exists && !S_ISREG(existing.st_mode)) {
      // A device or a pipe cannot be replaced by a file: it is written where it is.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return Fail(SafeWriteError::Refused, errno);
      in_place_ = true;
      return Result(SafeWriteError::None, 0, target_);
    }
  }

  // A new file is created with the permissions the umask (or the folder's default ACL) gives
  // it; a replacement privately, until it has the old file's owner and permissions.
  const mode_t create_mode = exists ? 0600 : 0666;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string temp = TemporaryName(target_);
    slot_ = ClaimSlot(temp);
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, create_mode);
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      break;
    }
    const int error = errno;
    ReleaseSlot(slot_);
    if (error != EEXIST) return Fail(SafeWriteError::CannotCreate, error);
  }
  if (fd_ < 0) return Fail(SafeWriteError::CannotCreate, EEXIST);
  new_file_ = !exists;
  if (exists) {
    // Owner and group where allowed (only the super-user may give a file away; an owner may
    // still choose any of its groups), then the permission bits, which a change of owner
    // would otherwise clear of set-user-ID.
    if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0 &&
        ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    }
    ::fchmod(fd_, existing.st_mode & 07777);
  }
  return Result(SafeWriteError::None, 0, target_);
}

void ReplacingFile::Write(std::string_view bytes) {
  if (fd_ >= 0 && write_errno_ == 0) write_errno_ = WriteAll(fd_, bytes);
}

SafeWriteResult ReplacingFile::Commit(SyncPolicy sync) {
  if (fd_ < 0) return Result(SafeWriteError::CannotCreate, EBADF, target_);
  if (write_errno_ != 0) return Fail(SafeWriteError::CannotWrite, write_errno_);
  if (in_place_) {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) return Result(SafeWriteError::CannotWrite, errno, target_);
    return Result(SafeWriteError::None, 0, target_);
  }
  const bool synced = sync == SyncPolicy::Always || !new_file_;
  if (synced && ::fsync(fd_) != 0) {
    return Fail(SafeWriteError::CannotWrite, errno);
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) return Fail(SafeWriteError::CannotWrite, errno);

  // A file that was not there when the write began replaces nothing that appeared meanwhile.
  const int error = new_file_ ? MoveNew(temp_, target_)
                              : (::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno);
  if (error != 0) {
    return Fail(new_file_ && error == EEXIST ? SafeWriteError::Exists
                                             : SafeWriteError::CannotReplace,
                error);
  }
  Forget();
  if (synced) SyncFolder(Folder(target_));
  return Result(SafeWriteError::None, 0, target_);
}

SafeWriteResult WriteFileReplacing(const std::string& path, std::string_view data, WriteMode mode,
                                   SyncPolicy sync) {
  ReplacingFile file;
  if (SafeWriteResult opened = file.Open(path, mode); !opened.ok()) return opened;
  file.Write(data);
  return file.Commit(sync);
}

std::string WriteFailureReason(const SafeWriteResult& result) {
  if (result.ok()) return std::string();
  if (result.error == SafeWriteError::Refused && result.error_number == 0) {
    return "Not writing through dangling symlink";
  }
  return std::strerror(result.error_number);
}

std::string DescribeWriteFailure(const SafeWriteResult& result) {
  const std::string reason = WriteFailureReason(result);
  switch (result.error) {
    case SafeWriteError::None: return std::string();
    case SafeWriteError::NotAFile: return result.target + " is not a file: " + reason;
    case SafeWriteError::CannotCreate:
      return "cannot create a file in " + Folder(result.target) + ": " + reason;
    case SafeWriteError::Refused:
    case SafeWriteError::Exists:
    case SafeWriteError::CannotWrite: return "cannot write " + result.target + ": " + reason;
    case SafeWriteError::CannotReplace:
      return "cannot replace " + result.target + ": " + reason;
  }
  return reason;
}

// --- signals ---------------------------------------------------------------------------------

void RemoveTemporaryFiles() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
}

void RemoveTemporariesOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kEndingSignals) {
    struct sigaction previous {};
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace common
