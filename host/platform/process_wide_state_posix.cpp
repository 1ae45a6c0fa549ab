// The host's requests of a POSIX system (Linux): dlopen and the dynamic
// linker's records, /proc, descriptors and signals.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "host/platform/platform.h"

#if defined(QUILLMARK_HAVE_LIBDW)
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#endif

namespace quillmark::host::platform {

namespace {

// The absolute form of `path`, or `path` when it has none.
std::string absolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

}  // namespace

ModuleFormat moduleFormat() { return ModuleFormat::Elf; }

void* openModule(const std::string& path, std::string& error) {
  // A path without a slash would make dlopen search the library path.
  const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
  void* module = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* said = dlerror();
    error = said != nullptr ? said : "unknown loader error";
    // The loader starts with the path, which the caller names already.
    if (error.rfind(explicitPath + ": ", 0) == 0) error.erase(0, explicitPath.size() + 2);
  }
  return module;
}

void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }

void closeModule(void* module) { dlclose(module); }

bool isModuleLoaded(const std::string& path) {
  // The loader matches an open module by its file, whatever path named it.
  void* module = dlopen(absolutePath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);  // RTLD_NOLOAD still counted a reference
  return true;
}

std::optional<std::string> mapModule(void* module, ModuleMap& map) {
  link_map* linked = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &linked) != 0 || linked == nullptr) {
    return "the loader keeps no map of the module";
  }
  struct Search {
    const link_map* linked;
    ModuleMap* map;
  } search{linked, &map};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& [linked, map] = *static_cast<Search*>(data);
        if (info->dlpi_addr != linked->l_addr || info->dlpi_name == nullptr ||
            linked->l_name == nullptr || std::strcmp(info->dlpi_name, linked->l_name) != 0) {
          return 0;
        }
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_GNU_RELRO) {
            map->readOnlyAfterLoadBegin = begin;
            map->readOnlyAfterLoadEnd = begin + segment.p_memsz;
          }
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
          ModuleRegion region;
          region.begin = begin;
          region.end = begin + segment.p_memsz;
          region.writable = (segment.p_flags & PF_W) != 0;
          region.executable = (segment.p_flags & PF_X) != 0;
          map->regions.push_back(region);
        }
        return 1;
      },
      &search);
  if (map.regions.empty()) return "the loader shows no readable segment of the module";
  return std::nullopt;
}

std::optional<SymbolRecord> symbolRecord(void*, const void* address) {
  // The dynamic symbol the address resolved to, as the loader records it.
  Dl_info info{};
  void* entry = nullptr;
  SymbolRecord record;
  if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr ||
      info.dli_saddr != address) {
    return record;
  }
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  const unsigned type = ELF64_ST_TYPE(symbol->st_info);
  if (type == STT_FUNC || type == STT_GNU_IFUNC) {
    record.kind = SymbolRecord::Kind::Function;
  } else if (type == STT_OBJECT) {
    record.kind = SymbolRecord::Kind::DataObject;
    record.size = symbol->st_size;
  } else {
    record.kind = SymbolRecord::Kind::Other;
  }
  return record;
}

#if defined(QUILLMARK_HAVE_LIBDW)
namespace {

// The function inlined where the code at `at` is, by the module's debug
// information: a lambda inlined into std::function's invoker, say, which the
// symbol table names as the invoker. Its linkage name (`qualified`) where
// the debug information has one, its plain name otherwise; empty when the
// code is not inlined.
std::string inlinedFunction(Dwfl_Module* module, Dwarf_Addr at, bool& qualified) {
  Dwarf_Addr bias = 0;
  Dwarf_Die* unit = dwfl_module_addrdie(module, at, &bias);
  if (unit == nullptr) return "";
  Dwarf_Die* scopes = nullptr;
  const int count = dwarf_getscopes(unit, at - bias, &scopes);
  std::string name;
  for (int i = 0; i < count; ++i) {
    const int tag = dwarf_tag(&scopes[i]);
    if (tag == DW_TAG_subprogram) break;
    if (tag != DW_TAG_inlined_subroutine) continue;
    for (const unsigned attribute : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name, DW_AT_name}) {
      Dwarf_Attribute found;
      if (dwarf_attr_integrate(&scopes[i], attribute, &found) == nullptr) continue;
      if (const char* text = dwarf_formstring(&found)) {
        name = text;
        qualified = attribute != DW_AT_name;
        break;
      }
    }
    break;
  }
  std::free(scopes);
  return name;
}

}  // namespace
#endif

std::string codeLocation(const void* address) {
  if (address == nullptr) return "";
  // A return address follows its call, which may be the function's last
  // instruction: one byte back is within the call.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address) - 1;
  std::string function;
  std::string inlined;  // the function inlined there, where another is named
  std::string file;
  int line = 0;
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(at), &info) == 0) return "";
  if (info.dli_sname != nullptr) function = info.dli_sname;
#if defined(QUILLMARK_HAVE_LIBDW)
  // The module's full symbol table and line table, where dladdr sees only
  // what it exports.
  char* debugPath = nullptr;
  const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                    &debugPath};
  if (Dwfl* dwfl = dwfl_begin(&callbacks)) {
    if (dwfl_linux_proc_report(dwfl, getpid()) == 0 &&
        dwfl_report_end(dwfl, nullptr, nullptr) == 0) {
      if (Dwfl_Module* module = dwfl_addrmodule(dwfl, at)) {
        if (const char* name = dwfl_module_addrname(module, at)) function = name;
        bool qualified = false;
        inlined = inlinedFunction(module, at, qualified);
        if (qualified) {
          function = std::move(inlined);
          inlined.clear();
        }
        if (Dwfl_Line* found = dwfl_module_getsrc(module, at)) {
          const char* source = dwfl_lineinfo(found, nullptr, &line, nullptr, nullptr, nullptr);
          if (source != nullptr) file = source;
        }
      }
    }
    dwfl_end(dwfl);
  }
#endif
  const auto demangle = [](std::string& name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) name = readable;
    std::free(readable);
  };
  demangle(function);
  if (!inlined.empty()) {
    // A plain name says little alone: with the function it is inlined in.
    demangle(inlined);
    function = function.empty() ? inlined : inlined + " inlined in " + function;
  }
  const std::string module = info.dli_fname != nullptr ? info.dli_fname : "?";
  if (function.empty()) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%zx",
                  static_cast<std::size_t>(at - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
    return module + offset;
  }
  if (!file.empty()) return function + " (" + file + ":" + std::to_string(line) + ")";
  return function + " in " + module;
}

std::string programPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(length));
  return path;
}

long processId() { return static_cast<long>(getpid()); }

std::size_t threadCount() {
  // One folder per thread under /proc/self/task.
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end;
       !error && task != end; task.increment(error)) {
    ++count;
  }
  return error ? 0 : count;
}

int openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int createNewFile(const std::string& path) {
  return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}

std::optional<std::uint64_t> regularFileSize(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

long long readDescriptor(int descriptor, char* into, std::size_t capacity) {
  ssize_t got;
  do {
    got = ::read(descriptor, into, capacity);
  } while (got < 0 && errno == EINTR);
  return got;
}

long writeDescriptor(int descriptor, const char* data, std::size_t size) {
  return ::write(descriptor, data, size);
}

bool seekDescriptor(int descriptor, std::uint64_t offset) {
  return ::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int duplicateDescriptor(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

void closeDescriptor(int descriptor) { ::close(descriptor); }

bool isTerminal(int descriptor) { return ::isatty(descriptor) != 0; }

void setBinaryMode(int) {}

bool sendStandardOutputToStandardError() { return ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0; }

namespace {

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// N from "PREFIX" + digits; nothing when the rest is not a plain number.
std::optional<int> numberAfter(const std::string& path, const std::string& prefix) {
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
      path.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  int number = 0;
  for (std::size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return std::nullopt;
    number = number * 10 + (path[i] - '0');
  }
  return number;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<FileIdentity> descriptorIdentity(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return identityOf(status);
}

std::optional<int> namedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  if (const auto number = numberAfter(path, "/dev/fd/")) return number;
  return numberAfter(path, "/proc/self/fd/");
}

int openForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

int createUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A file system without unnamed files says so in one of these ways.
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    errno = ENOTSUP;
  return descriptor;
#else
  (void)folder;
  errno = ENOTSUP;
  return -1;
#endif
}

bool nameUnnamedFile(int descriptor, const std::string& path) {
  // AT_EMPTY_PATH needs a privilege; the descriptor's /proc link does not.
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  const int viaProc = errno;
  if (::linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  errno = viaProc;
  return false;
}

int createTemporaryFile(const std::string& path) { return createNewFile(path); }

bool keepTemporaryFile(int) { return true; }

void copyPermissions(int descriptor, const std::string& like) {
  struct stat status {};
  if (::stat(like.c_str(), &status) != 0) return;
  // The owner first: changing it may clear set-user-ID bits that fchmod
  // then puts back.
  if (::fchown(descriptor, status.st_uid, status.st_gid) != 0) {
    // Not ours to give away: the file becomes ours, as any rewrite makes it.
  }
  ::fchmod(descriptor, status.st_mode & 07777);
}

bool flushToDisk(int descriptor) { return ::fsync(descriptor) == 0 || errno == EINVAL; }

void failWritesPastSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

void removeFile(const char* path) noexcept { ::unlink(path); }

void writeStandardError(const char* text) noexcept {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void occupyClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

std::optional<FileIdentity> openedAs(int descriptor) { return descriptorIdentity(descriptor); }

bool reopenAs(int kept, int descriptor) { return ::dup2(kept, descriptor) >= 0; }

std::string workingDirectory() {
  std::string path(4096, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return "";
  path.resize(std::strlen(path.c_str()));
  return path;
}

bool setWorkingDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

unsigned fileCreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

namespace {

// Signals 1 to 64, as bits of a number: glibc's sigset_t holds them so in
// its first word (signal N at bit N-1), read at once as the host asks after
// every call into a module.
constexpr int kSignals = 64;
static_assert(sizeof(sigset_t) >= sizeof(std::uint64_t));

std::uint64_t bitsOf(const sigset_t& set) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &set, sizeof bits);
  return bits;
}

sigset_t setOf(std::uint64_t bits) {
  sigset_t set;
  sigemptyset(&set);
  std::memcpy(&set, &bits, sizeof bits);
  return set;
}

}  // namespace

int signalCount() { return kSignals; }

bool isDefaultHandling(const SignalHandling& handling) {
  return handling.handler == reinterpret_cast<std::uintptr_t>(SIG_DFL);
}

SignalHandling signalHandling(int signal) {
  struct sigaction action {};
  SignalHandling handling;
  if (sigaction(signal, nullptr, &action) != 0) return handling;
  handling.handler = (action.sa_flags & SA_SIGINFO) != 0
                         ? reinterpret_cast<std::uintptr_t>(action.sa_sigaction)
                         : reinterpret_cast<std::uintptr_t>(action.sa_handler);
  handling.flags = static_cast<std::uint64_t>(static_cast<unsigned>(action.sa_flags));
  handling.blockedWhileHandled = bitsOf(action.sa_mask);
  return handling;
}

void setSignalHandling(int signal, const SignalHandling& handling) {
  struct sigaction action {};
  action.sa_flags = static_cast<int>(static_cast<unsigned>(handling.flags));
  if ((action.sa_flags & SA_SIGINFO) != 0) {
    action.sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(handling.handler);
  } else {
    action.sa_handler = reinterpret_cast<void (*)(int)>(handling.handler);
  }
  action.sa_mask = setOf(handling.blockedWhileHandled);
  sigaction(signal, &action, nullptr);
}

std::uint64_t blockedSignals() {
  sigset_t set;
  sigemptyset(&set);
  pthread_sigmask(SIG_SETMASK, nullptr, &set);
  return bitsOf(set);
}

void setBlockedSignals(std::uint64_t blocked) {
  const sigset_t set = setOf(blocked);
  pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                 : "signal " + std::to_string(signal);
}

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction previousActions[std::size(kCrashSignals)];
void (*crashReport)(unsigned long) noexcept = nullptr;

// Reports, puts back what handled the signal before, and lets the signal
// take its course: a fault happens again as the instruction is retried, and
// a signal that was sent is sent again.
void handleCrash(int signal, siginfo_t* info, void*) {
  crashReport(static_cast<unsigned long>(signal));
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

void onCrash(void (*report)(unsigned long code) noexcept) {
  static const bool installed = [report] {
    crashReport = report;
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = handleCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &previousActions[i]);
    return true;
  }();
  (void)installed;
}

void endNow(int status) noexcept { ::_exit(status); }

void atQuickExit(void (*hook)()) { std::at_quick_exit(hook); }

CrashName crashName(unsigned long code) noexcept {
  CrashName name{"signal", {}, nullptr};
  char* first = name.number + sizeof name.number - 1;
  *first = '\0';
  unsigned long rest = code;
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::memmove(name.number, first,
               static_cast<std::size_t>(name.number + sizeof name.number - first));
  const char* description = sigdescr_np(static_cast<int>(code));
  name.description = description != nullptr ? description : "unknown signal";
  return name;
}

namespace {

void (*endingCleanup)() noexcept = nullptr;

// Cleans up and lets the signal take its default course: it stays pending
// while the handler runs and ends the process, with the status that says
// which signal it was, as the handler returns.
void cleanUpAndEnd(int signal) {
  endingCleanup();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::vector<int> endingSignals() {
  // Every signal whose default is to end the process and that a handler may
  // catch, but for the crashes (onCrash) and SIGXFSZ, which a write past
  // the size limit turns into a failed write (failWritesPastSizeLimit).
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
  for (int each = SIGRTMIN; each <= SIGRTMAX; ++each) signals.push_back(each);
  return signals;
}

}  // namespace

void onEndingSignal(void (*cleanup)() noexcept) {
  static const bool installed = [cleanup] {
    endingCleanup = cleanup;
    struct sigaction action {};
    action.sa_handler = cleanUpAndEnd;
    // Each cleanup runs once: no other ending signal interrupts it.
    sigfillset(&action.sa_mask);
    for (int each : endingSignals()) {
      struct sigaction previous {};
      sigaction(each, nullptr, &previous);
      if (previous.sa_handler == SIG_IGN) continue;  // as the user's shell asked
      sigaction(each, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

EndingsHeld::EndingsHeld() {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int each : endingSignals()) sigaddset(&ending, each);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  before_ = bitsOf(before);
}

EndingsHeld::~EndingsHeld() { setBlockedSignals(before_); }

void endQuietlyWhenReaderStops() { std::signal(SIGPIPE, SIG_DFL); }

}  // namespace quillmark::host::platform
