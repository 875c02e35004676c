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
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= sizeof buffer) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string link(buffer, static_cast<std::size_t>(n));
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

SafeWriteResult WriteFileReplacing(const std::string& path, std::string_view data) {
  std::string target;
  if (path.empty()) return Fail(SafeWriteError::CannotCreate, ENOENT, path);
  if (!FollowLinks(path, target)) return Fail(SafeWriteError::CannotCreate, errno, path);

  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    return Fail(SafeWriteError::NotAFile, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL, target);
  }

  std::string temp = Folder(target) + "/." + BaseName(target) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Fail(SafeWriteError::CannotCreate, errno, target);

  // mkstemp makes the file private; give it the permissions of the file it replaces, or those
  // a new file would get.
  if (exists) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      // Only the owner or the super-user may give a file away; keep ours then.
    }
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }

  SafeWriteError error = SafeWriteError::None;
  int saved = 0;
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    error = SafeWriteError::CannotWrite;
    saved = errno;
  }
  if (::close(fd) != 0 && error == SafeWriteError::None) {
    error = SafeWriteError::CannotWrite;
    saved = errno;
  }
  if (error == SafeWriteError::None && std::rename(temp.c_str(), target.c_str()) != 0) {
    error = SafeWriteError::CannotReplace;
    saved = errno;
  }
  if (error != SafeWriteError::None) {
    ::unlink(temp.c_str());
    return Fail(error, saved, target);
  }
  // Make the rename itself durable; a folder that cannot be opened or synced changes nothing.
  const int dir = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  SafeWriteResult ok;
  ok.target = target;
  return ok;
}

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
