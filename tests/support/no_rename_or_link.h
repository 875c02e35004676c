#pragma once

// File systems without atomic no-replace renames or hard links (exFAT, some network shares)
// are imitated by failing both calls with the error such a file system gives, while these are
// set. The calls are replaced for the whole test program: include this in one of its files.

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace oq::testing {
inline int g_rename_noreplace_error = 0;  // for renameat2 with flags
inline int g_link_error = 0;
}  // namespace oq::testing

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) {
  if (oq::testing::g_rename_noreplace_error != 0 && flags != 0) {
    errno = oq::testing::g_rename_noreplace_error;
    return -1;
  }
  using Real = int (*)(int, const char*, int, const char*, unsigned int);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
  return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

extern "C" int link(const char* oldpath, const char* newpath) noexcept {
  if (oq::testing::g_link_error != 0) {
    errno = oq::testing::g_link_error;
    return -1;
  }
  using Real = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "link"));
  return real(oldpath, newpath);
}
