// Preloaded (LD_PRELOAD) into a program under test: its writes to files below one folder wait
// until a given file exists, so that a test can send a signal while the program is known to be
// in the middle of writing a file there.
//   OQ_HOLD_WRITES_IN  the folder (as the system names it: no links on the way)
//   OQ_HOLD_UNTIL      the file whose existence releases the writes (waited for at most 30 s)
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool InHeldFolder(int fd, const char* folder) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const std::size_t length = std::strlen(folder);
  return std::strncmp(path, folder, length) == 0 && path[length] == '/';
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Real = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "write"));
  const char* folder = std::getenv("OQ_HOLD_WRITES_IN");
  const char* until = std::getenv("OQ_HOLD_UNTIL");
  if (folder != nullptr && until != nullptr && InHeldFolder(fd, folder)) {
    const timespec pause{0, 5 * 1000 * 1000};
    for (int i = 0; i < 6000 && ::access(until, F_OK) != 0; ++i) ::nanosleep(&pause, nullptr);
  }
  return real(fd, data, size);
}
