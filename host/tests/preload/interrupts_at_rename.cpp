// Put before the C library by tests (LD_PRELOAD): the program is sent an
// interrupt (SIGINT) as it renames a file or folder, the moment a project
// or an output is put in place, before the rename happens.
#include <dlfcn.h>

#include <csignal>

extern "C" int rename(const char* from, const char* to) {
  std::raise(SIGINT);
  using Rename = int (*)(const char*, const char*);
  return reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"))(from, to);
}
