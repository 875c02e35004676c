/*
 * Replaces a file by writing a hidden temporary beside it and renaming it over the target, so
 * readers see the old content or the whole new one. Links are followed first, so a link stays and
 * the file it points to is replaced. Open makes the temporary with the old file's owner and mode,
 * Write may be called repeatedly and keeps the first error, and Commit syncs, closes and renames;
 * an uncommitted temporary is deleted by Abandon or the destructor.
 */
#include "common/safe_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace common {
namespace {

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // For example "a.txt" gives ".", "/a.txt" gives "/" and "d/a.txt" gives "d".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links until a path that is not one (it may not exist yet). Answers false
// with errno set for a loop or an unreadable link.
bool FollowLinks(std::string path, std::string& target) {
  // Forty hops bound the walk, so a cycle of links ends with ELOOP instead of looping forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    // readlink neither terminates nor reports truncation; a result that fills the buffer may have
    // been cut, so it is refused.
    if (static_cast<std::size_t>(n) >= sizeof buffer) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string link(buffer, static_cast<std::size_t>(n));
    // A relative link is resolved against the folder that holds the link, not the current folder.
    path = (!link.empty() && link[0] == '/') ? link : Folder(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of zero bytes would loop forever; it is reported as a full disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

SafeWriteResult Fail(SafeWriteError error, int error_number, const std::string& target) {
  SafeWriteResult r;
  r.error = error;
  r.error_number = error_number;
  r.target = target;
  return r;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
    fd_ = -1;
  }
  temp_.clear();
}

SafeWriteResult ReplacingFile::Fail(SafeWriteError error, int error_number) {
  Abandon();
  return common::Fail(error, error_number, target_);
}

SafeWriteResult ReplacingFile::Open(const std::string& path) {
  target_ = path;
  if (path.empty()) return Fail(SafeWriteError::CannotCreate, ENOENT);
  if (!FollowLinks(path, target_)) return Fail(SafeWriteError::CannotCreate, errno);

  struct stat existing;
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    return Fail(SafeWriteError::NotAFile, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
  }

  // In the target's own folder the final rename stays on one file system; "d/a.txt" gives
  // "d/.a.txt.XXXXXX", the X's filled by mkstemp.
  std::string temp = Folder(target_) + "/." + BaseName(target_) + ".XXXXXX";
  fd_ = ::mkstemp(temp.data());
  if (fd_ < 0) return Fail(SafeWriteError::CannotCreate, errno);
  temp_ = std::move(temp);

  // mkstemp makes the file private; give it the permissions of the file it replaces, or those
  // a new file would get.
  if (exists) {
    if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
      // Only the owner or the super-user may give a file away; keep ours then.
    }
    ::fchmod(fd_, existing.st_mode & 07777);
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once; a mask of 022
    // gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  SafeWriteResult ok;
  ok.target = target_;
  return ok;
}

void ReplacingFile::Write(std::string_view bytes) {
  // Once a write fails later ones are skipped, so Commit reports the first errno.
  if (fd_ >= 0 && write_errno_ == 0 && !WriteAll(fd_, bytes)) write_errno_ = errno;
}

SafeWriteResult ReplacingFile::Commit() {
  if (fd_ < 0) return common::Fail(SafeWriteError::CannotCreate, EBADF, target_);
  if (write_errno_ != 0) return Fail(SafeWriteError::CannotWrite, write_errno_);
  if (::fsync(fd_) != 0) return Fail(SafeWriteError::CannotWrite, errno);
  const int fd = fd_;
  // fd_ is cleared before close so Abandon cannot close the descriptor a second time, whatever
  // close returns.
  fd_ = -1;
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    return common::Fail(SafeWriteError::CannotWrite, saved, target_);
  }
  // rename replaces the target in one step; when it fails the old file is untouched and the
  // temporary is deleted.
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    return common::Fail(SafeWriteError::CannotReplace, saved, target_);
  }
  temp_.clear();
  // Make the rename itself durable; a folder that cannot be opened or synced changes nothing.
  const int dir = ::open(Folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  SafeWriteResult ok;
  ok.target = target_;
  return ok;
}

SafeWriteResult WriteFileReplacing(const std::string& path, std::string_view data) {
  ReplacingFile file;
  if (SafeWriteResult opened = file.Open(path); !opened.ok()) return opened;
  file.Write(data);
  return file.Commit();
}

// Messages name the resolved target, so for a link they name the file it points to.
std::string DescribeWriteFailure(const SafeWriteResult& result) {
  const std::string reason = std::strerror(result.error_number);
  switch (result.error) {
    case SafeWriteError::None: return std::string();
    case SafeWriteError::NotAFile: return result.target + " is not a file: " + reason;
    case SafeWriteError::CannotCreate:
      return "cannot create a file in " + Folder(result.target) + ": " + reason;
    case SafeWriteError::CannotWrite: return "cannot write " + result.target + ": " + reason;
    case SafeWriteError::CannotReplace:
      return "cannot replace " + result.target + ": " + reason;
  }
  return reason;
}

}  // namespace common
