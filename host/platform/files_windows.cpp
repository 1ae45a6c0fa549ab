// The host's requests of Windows: LoadLibrary and the image it mapped, the
// C runtime's descriptors beside the system's own standard handles, and
// structured exceptions.
#include <windows.h>
//
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/platform/platform.h"

namespace quillmark::host::platform {

namespace {

// "Windows error N", and the system's own words for it where it has them.
std::string windowsError(DWORD code) {
  std::string text = "Windows error " + std::to_string(code);
  char words[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, words, sizeof words, nullptr);
  while (length > 0 && (words[length - 1] == '\n' || words[length - 1] == '\r' ||
                        words[length - 1] == ' ' || words[length - 1] == '.')) {
    --length;
  }
  std::string said(words, length);
  // Some messages leave a place for the file's name, which the caller gives.
  for (std::size_t at = said.find("%1"); at != std::string::npos; at = said.find("%1")) {
    said.replace(at, 2, "this file");
  }
  if (!said.empty()) text += ": " + said;
  return text;
}

}  // namespace

ModuleFormat moduleFormat() { return ModuleFormat::Pe; }

void* openModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) error = windowsError(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

bool isModuleLoaded(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  const std::string full = absolute.empty() ? path : absolute.string();
  // By full path, and by base name, which is how the loader lists a module
  // it has mapped.
  if (GetModuleHandleA(full.c_str()) != nullptr) return true;
  const std::string base = std::filesystem::path(full).filename().string();
  return !base.empty() && GetModuleHandleA(base.c_str()) != nullptr;
}

std::optional<std::string> mapModule(void* module, ModuleMap& map) {
  // The image's own headers, as the loader mapped them from the file whose
  // headers were checked before loading.
  const auto base = reinterpret_cast<std::uintptr_t>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD traits = section->Characteristics;
    if ((traits & IMAGE_SCN_MEM_READ) == 0) continue;
    const DWORD size =
        section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
    ModuleRegion region;
    region.begin = base + section->VirtualAddress;
    region.end = region.begin + size;
    region.writable = (traits & IMAGE_SCN_MEM_WRITE) != 0;
    region.executable = (traits & IMAGE_SCN_MEM_EXECUTE) != 0;
    map.regions.push_back(region);
  }
  return std::nullopt;
}

std::optional<SymbolRecord> symbolRecord(void*, const void*) { return std::nullopt; }

std::string codeLocation(const void* address) {
  if (address == nullptr) return "";
  // The module and the offset in it; the call is the byte before a return
  // address.
  const auto at = reinterpret_cast<std::uintptr_t>(address) - 1;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(at), &module)) {
    return "";
  }
  char name[MAX_PATH] = "?";
  if (GetModuleFileNameA(module, name, MAX_PATH) == 0) std::strcpy(name, "?");
  char offset[32];
  std::snprintf(offset, sizeof offset, "+0x%llx",
                static_cast<unsigned long long>(at - reinterpret_cast<std::uintptr_t>(module)));
  return std::string(name) + offset;
}

std::string programPath() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

long processId() { return _getpid(); }

std::size_t threadCount() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  std::size_t count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

int openForReading(const std::string& path) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }

int createNewFile(const std::string& path) {
  return _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}

std::optional<std::uint64_t> regularFileSize(int descriptor) {
  struct _stati64 status {};
  if (_fstati64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

long long readDescriptor(int descriptor, char* into, std::size_t capacity) {
  const unsigned chunk = capacity > (1u << 30) ? (1u << 30) : static_cast<unsigned>(capacity);
  return _read(descriptor, into, chunk);
}

long writeDescriptor(int descriptor, const char* data, std::size_t size) {
  return _write(descriptor, data, static_cast<unsigned>(size));
}

bool seekDescriptor(int descriptor, std::uint64_t offset) {
  return _lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) >= 0;
}

int duplicateDescriptor(int descriptor) {
  const int copy = _dup(descriptor);
  // The host's own: no child it starts inherits it (a check's child could
  // otherwise write into the validator's report).
  if (copy >= 0)
    SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(copy)), HANDLE_FLAG_INHERIT, 0);
  return copy;
}

void closeDescriptor(int descriptor) { _close(descriptor); }

bool isTerminal(int descriptor) { return _isatty(descriptor) != 0; }

void setBinaryMode(int descriptor) { _setmode(descriptor, _O_BINARY); }

bool sendStandardOutputToStandardError() {
  if (_dup2(2, 1) < 0) return false;
  // The system's own standard handle too, which a child started from here
  // inherits.
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  return true;
}

namespace {

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
    return std::nullopt;
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  // Opened for neither reading nor writing, a folder too, sharing all.
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> descriptorIdentity(int descriptor) {
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

std::optional<int> namedDescriptor(const std::string&) { return std::nullopt; }

int openForWriting(const std::string& path) { return _open(path.c_str(), _O_WRONLY | _O_BINARY); }

int createUnnamedFile(const std::string&) {
  errno = ENOTSUP;
  return -1;
}

bool nameUnnamedFile(int, const std::string&) {
  errno = ENOTSUP;
  return false;
}

namespace {

// The errno value nearest to Windows error `code`.
int errnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// Marks the file open as `handle` to be removed once the last handle to it
// closes, or takes the mark off.
bool markForRemoval(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    return true;
  errno = errnoOf(GetLastError());
  return false;
}

}  // namespace

int createTemporaryFile(const std::string& path) {
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errnoOf(GetLastError());
    return -1;
  }
  // Marked at once: however the process ends from here, a crash or Ctrl-C
  // included, the system removes the file as it closes the handle.
  if (!markForRemoval(handle, true)) {
    const int reason = errno;
    CloseHandle(handle);
    DeleteFileA(path.c_str());
    errno = reason;
    return -1;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);  // and so removes it
  return descriptor;
}

bool keepTemporaryFile(int descriptor) {
  return markForRemoval(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), false);
}

// A new file gets the folder's inherited access list, as the replaced one
// had; the read-only attribute, Windows' one permission bit, refuses the
// replacement instead.
void copyPermissions(int, const std::string&) {}

bool flushToDisk(int descriptor) { return _commit(descriptor) == 0; }

void failWritesPastSizeLimit() {}

void removeFile(const char* path) noexcept { _unlink(path); }

void writeStandardError(const char* text) noexcept {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

void occupyClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (openedAs(descriptor)) continue;
    const int opened = _open("NUL", descriptor == 0 ? _O_WRONLY : _O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      _dup2(opened, descriptor);
      _close(opened);
    }
  }
}

std::optional<FileIdentity> openedAs(int descriptor) {
  // -2: a standard descriptor the process was started without.
  const intptr_t handle = _get_osfhandle(descriptor);
  if (handle == -1 || handle == -2) return std::nullopt;
  return FileIdentity{0, static_cast<std::uint64_t>(handle)};
}

bool reopenAs(int kept, int descriptor) { return _dup2(kept, descriptor) == 0; }

std::string workingDirectory() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

bool setWorkingDirectory(const std::string& path) { return _chdir(path.c_str()) == 0; }

unsigned fileCreationMask() {
  const int mask = _umask(0);
  _umask(mask);
  return static_cast<unsigned>(mask);
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

namespace {
constexpr int kCrashFilter = 1;  // the one "signal": the unhandled-exception filter
}  // namespace

int signalCount() { return kCrashFilter; }
bool isDefaultHandling(const SignalHandling& handling) { return handling.handler == 0; }

SignalHandling signalHandling(int signal) {
  if (signal != kCrashFilter) return {};
  // Read by setting it: the system has no other way to tell.
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(filter);
  return {reinterpret_cast<std::uintptr_t>(filter), 0, 0};
}

void setSignalHandling(int signal, const SignalHandling& handling) {
  if (signal == kCrashFilter)
    SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(handling.handler));
}

std::uint64_t blockedSignals() { return 0; }
void setBlockedSignals(std::uint64_t) {}

std::string signalName(int signal) {
  return signal == kCrashFilter ? "the unhandled-exception filter"
                                : "signal " + std::to_string(signal);
}

namespace {

void (*crashReport)(unsigned long) noexcept = nullptr;

LONG WINAPI handleCrash(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  crashReport(code);
  // No crash dialog and no debugger: the process ends with the code.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

const char* exceptionName(unsigned long code) {
  switch (code) {
    case 0xC0000005:
      return "access violation";
    case 0xC000001D:
      return "illegal instruction";
    case 0xC00000FD:
      return "stack overflow";
    case 0xC0000094:
      return "integer division by zero";
    case 0xC0000096:
      return "privileged instruction";
    case 0xC0000006:
      return "in-page error";
    case 0xC0000409:  // STATUS_STACK_BUFFER_OVERRUN, also raised by __fastfail
      return "fast fail";
    default:
      return "unhandled exception";
  }
}

}  // namespace

void onCrash(void (*report)(unsigned long code) noexcept) {
  static const bool installed = [report] {
    crashReport = report;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(handleCrash);
    return true;
  }();
  (void)installed;
}

void endNow(int status) noexcept {
  // Not ExitProcess, which runs the modules' unloading code.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}

void atQuickExit([[maybe_unused]] void (*hook)()) {
#ifdef _UCRT  // the older C runtime has no quick_exit
  ::at_quick_exit(hook);
#endif
}

CrashName crashName(unsigned long code) noexcept {
  CrashName name{"exception", "0x", exceptionName(code)};
  for (int i = 0; i < 8; ++i) name.number[2 + i] = "0123456789ABCDEF"[(code >> (28 - 4 * i)) & 0xF];
  name.number[10] = '\0';
  return name;
}

namespace {

void (*endingCleanup)() noexcept = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI cleanUpAndEnd(DWORD) {
  endingCleanup();
  // As a console program that Ctrl-C stops ends: never with status 0.
  endNow(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void onEndingSignal(void (*cleanup)() noexcept) {
  static const bool installed = [cleanup] {
    endingCleanup = cleanup;
    // A process started with Ctrl-C ignored keeps ignoring it: the system
    // passes no Ctrl-C to handlers then.
    SetConsoleCtrlHandler(&cleanUpAndEnd, TRUE);
    return true;
  }();
  (void)installed;
}

EndingsHeld::EndingsHeld() { SetConsoleCtrlHandler(nullptr, TRUE); }

EndingsHeld::~EndingsHeld() { SetConsoleCtrlHandler(nullptr, FALSE); }

void endQuietlyWhenReaderStops() {}

}  // namespace quillmark::host::platform
