// Put before the C library by tests (LD_PRELOAD): opening an unnamed file
// (O_TMPFILE) fails as on a file system that has none, so that the program
// falls back to temporary files with names, as it does there.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Open = int (*)(const char*, int, ...);

int openUnlessUnnamed(const char* next, const char* path, int flags, va_list rest) {
  // The mode is there only when the flags ask for one.
  const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
                          ? static_cast<mode_t>(va_arg(rest, unsigned))
                          : 0;
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return reinterpret_cast<Open>(dlsym(RTLD_NEXT, next))(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int descriptor = openUnlessUnnamed("open", path, flags, rest);
  va_end(rest);
  return descriptor;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const int descriptor = openUnlessUnnamed("open64", path, flags, rest);
  va_end(rest);
  return descriptor;
}
