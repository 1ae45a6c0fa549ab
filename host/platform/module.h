// What the host asks of the operating system, in one place: the system's
// loader, the process, descriptors, crashes and signals. One header, and one
// source per platform (platform_posix.cpp, platform_windows.cpp) chosen by
// the build, so that no file above this layer asks which system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::host::platform {

// --- Modules, through the system's loader ------------------------------------

// The file format the system's loader takes.
enum class ModuleFormat { Elf, Pe };
ModuleFormat moduleFormat();

// Opens the module file at `path` with every symbol bound now; null when the
// loader refuses, with its reason in `error` (not naming the path, which the
// caller names already).
void* openModule(const std::string& path, std::string& error);
// The address `module` exports under `name`; null when it exports none.
void* moduleSymbol(void* module, const char* name);
// Closes what openModule opened: the loader runs the module's static
// destructors and unmaps it once nothing else holds it.
void closeModule(void* module);

// Whether the module file at `path` is still mapped into this process, by
// this path or another naming the same file, asked without loading it. After
// the host closes a module this must be false: a module that stays behind
// keeps its code, its statics and whatever it registered alive, and the next
// load is not a fresh one.
bool isModuleLoaded(const std::string& path);

// One mapped part of a module's image: a loadable segment (ELF) or section
// (PE) that may be read.
struct ModuleRegion {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;  // one past the last byte
  bool writable = false;
  bool executable = false;
};
// A module's image as the loader mapped it.
struct ModuleMap {
  std::vector<ModuleRegion> regions;
  // Made read-only once relocated (ELF's PT_GNU_RELRO), though its region
  // says writable.
  std::uintptr_t readOnlyAfterLoadBegin = 0;
  std::uintptr_t readOnlyAfterLoadEnd = 0;
};
// Fills `map` with the readable parts of the open `module`'s image; what is
// wrong when the loader shows none.
std::optional<std::string> mapModule(void* module, ModuleMap& map);

// What the loader's records say of a symbol a module exports.
struct SymbolRecord {
  enum class Kind { NotASymbol, Function, DataObject, Other };
  Kind kind = Kind::NotASymbol;
  std::size_t size = 0;  // for a data object
};
// The record of the symbol at `address` in the open `module`; nothing where
// the loader keeps none (a DLL's export table records an address only).
std::optional<SymbolRecord> symbolRecord(void* module, const void* address);

// Where the code at `address` is, for a person: "FUNCTION (FILE:LINE)" where
// the module has debug information, "FUNCTION in MODULE" where it has a
// symbol table, "MODULE+0xOFFSET" otherwise; empty for no address. For a
// return address: the call before it is named.
std::string codeLocation(const void* address);

// --- The process ------------------------------------------------------------

// This program's own file; empty when the system will not tell.
std::string programPath();
// This process's id.
long processId();
// How many threads the process has now; 0 when the system cannot tell.
std::size_t threadCount();

// --- Descriptors --------------------------------------------------------------

// Opens an existing file for reading; -1 with errno set otherwise. On POSIX
// without waiting, so that a name that turned into a FIFO since it was
// looked at cannot hold the open up; the status of what was opened decides.
int openForReading(const std::string& path);
// Creates a file of that name that did not exist, for writing; -1 with errno
// set otherwise.
int createNewFile(const std::string& path);
// The size of the regular file open as `descriptor`; nothing when it is not
// one.
std::optional<std::uint64_t> regularFileSize(int descriptor);
// Reads up to `capacity` bytes (retrying an interrupted read); -1 with errno
// set on failure, 0 at the end.
long long readDescriptor(int descriptor, char* into, std::size_t capacity);
// Writes up to `size` bytes once; what was written, or -1 with errno set.
long writeDescriptor(int descriptor, const char* data, std::size_t size);
// Moves to `offset` from the start.
bool seekDescriptor(int descriptor, std::uint64_t offset);
// A second descriptor for what `descriptor` is open to, which no program the
// host starts inherits; -1 on failure.
int duplicateDescriptor(int descriptor);
void closeDescriptor(int descriptor);
// Whether `descriptor` is a terminal.
bool isTerminal(int descriptor);
// Bytes pass `descriptor` as they are: no "\r" is put before each "\n" nor
// taken away, so that traces, reports and scenes are the same bytes on every
// platform.
void setBinaryMode(int descriptor);
// Makes standard output write where standard error does, for this process
// and every child it starts; false when it cannot.
bool sendStandardOutputToStandardError();
// --- Output files -------------------------------------------------------------

// Which file a name or descriptor reaches, whatever path named it: a hard
// link, a symbolic link and `./x` against `x` are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file at `path`, links followed; nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The file open as `descriptor`; nothing when the system will not tell.
std::optional<FileIdentity> descriptorIdentity(int descriptor);
// The descriptor a name stands for by itself rather than a file to replace
// (POSIX: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N); nothing for
// any other name.
std::optional<int> namedDescriptor(const std::string& path);
// Opens the existing file at `path` for writing as it is, neither created
// nor emptied (a device, a FIFO); -1 with errno set otherwise.
int openForWriting(const std::string& path);
// Creates a file in `folder` that has no name yet, for writing; -1 with
// errno set, ENOTSUP where the system or its file system has none.
int createUnnamedFile(const std::string& folder);
// Gives the unnamed file open as `descriptor` the name `path`, which must
// not exist; false with errno set.
bool nameUnnamedFile(int descriptor, const std::string& path);
// Creates a file of that name that did not exist, for writing, marked to be
// removed by the system when the process ends however it ends (Windows: its
// delete disposition), until keepTemporaryFile; -1 with errno set otherwise.
// Where the system has no such mark (POSIX, which has unnamed files instead)
// a plain new file, which the program must remove itself.
int createTemporaryFile(const std::string& path);
// Takes the mark off the file createTemporaryFile made; false with errno
// set when it cannot.
bool keepTemporaryFile(int descriptor);
// Gives the file open as `descriptor` the permission bits of the file at
// `like` (and its owner, where this process may), so that a replaced file
// keeps them.
void copyPermissions(int descriptor, const std::string& like);
// Writes what the system holds of the file out to its disk; false with
// errno set when it cannot (a full disk found only now).
bool flushToDisk(int descriptor);
// Writing past a size limit (POSIX's RLIMIT_FSIZE) fails the write with a
// reason instead of ending the program.
void failWritesPastSizeLimit();
// Removes the file at `path`; what a signal handler may do.
void removeFile(const char* path) noexcept;
// Writes `text` to standard error at once; what a signal handler may do.
void writeStandardError(const char* text) noexcept;

// --- Process-wide state a module can change ------------------------------------

// Takes each of descriptors 0, 1 and 2 that is not open at start with the
// null device, opened the other way round (standard input for writing, the
// outputs for reading), so that reading or writing it fails as on a closed
// descriptor while no file the program opens can take its number.
void occupyClosedStandardDescriptors();
// What descriptor `descriptor` is open to, told apart from what another
// open gave (POSIX: the file's device and number; Windows: the system's
// handle); nothing when it is not open.
std::optional<FileIdentity> openedAs(int descriptor);
// Makes `descriptor` another descriptor for what `kept` is open to; false
// when it cannot.
bool reopenAs(int kept, int descriptor);

// The working directory, as a path; empty when the system will not tell.
std::string workingDirectory();
bool setWorkingDirectory(const std::string& path);
// The file mode creation mask (the umask).
unsigned fileCreationMask();
// The environment, "NAME=value" each, in the order the process holds it.
std::vector<std::string> environmentEntries();

// How this process handles one signal: enough to put it back as it was.
struct SignalHandling {
  std::uintptr_t handler = 0;  // the function, or the system's default or ignore
  std::uint64_t flags = 0;
  std::uint64_t blockedWhileHandled = 0;  // bit N-1 for signal N
  bool operator==(const SignalHandling&) const = default;
};
// The signals a handler can be set for, from 1 up. On Windows, which has no
// signal a module could take from the host, there is one: the process's
// unhandled-exception filter, which reports the host's crashes.
int signalCount();
// Whether `handling` is the system's default.
bool isDefaultHandling(const SignalHandling& handling);
SignalHandling signalHandling(int signal);
void setSignalHandling(int signal, const SignalHandling& handling);
// The signals this thread blocks: bit N-1 for signal N.
std::uint64_t blockedSignals();
void setBlockedSignals(std::uint64_t blocked);
// "SIGINT" and so on; the number for a signal without an abbreviation.
std::string signalName(int signal);

// --- Crashes and signals ------------------------------------------------------

// Calls `report` with the crash's code (the signal on POSIX, the exception
// code on Windows) when the process crashes, on a stack of its own so that a
// stack overflow is told too; `report` may only do what a signal handler
// may. Then the crash takes its course: on POSIX whatever handled the signal
// before (the default, or a sanitizer's) handles it; on Windows the process
// ends at once with the code as its exit status, with no crash dialog and no
// debugger. The first call installs it; later calls change nothing.
void onCrash(void (*report)(unsigned long code) noexcept);

// Ends the process at once with `status`: no exit handler, static
// destructor or module's unloading code runs, and no buffer is flushed.
[[noreturn]] void endNow(int status) noexcept;

// Has `hook` called when anything in the process calls quick_exit (as
// std::at_quick_exit), where the C runtime has quick_exit at all.
void atQuickExit(void (*hook)());

// How the system names crash `code`: "signal", "11", "Segmentation fault";
// "exception", "0xC0000005", "access violation". Made without allocating.
struct CrashName {
  const char* kind;
  char number[24];
  const char* description;
};
CrashName crashName(unsigned long code) noexcept;

// Calls `cleanup` before anything the program can catch ends it, other than
// a crash (onCrash) and a normal exit; then the ending takes its course, with
// its usual status. On POSIX: every signal whose default is to end the
// process (an interrupt, termination, a hang-up, a quit, a reader gone, a
// timer, the user's and the real-time signals, ...), where the user's shell
// has not told the program to ignore it; the process then ends by that
// signal. On Windows: Ctrl-C, Ctrl-Break and the console closing, after
// which the process ends with STATUS_CONTROL_C_EXIT. The first call installs
// it; later calls change nothing.
void onEndingSignal(void (*cleanup)() noexcept);

// While one lives, the endings onEndingSignal names are held back, for work
// that must not be cut short midway (a folder written and put in place); one
// that came meanwhile takes its course when the last is destroyed. Windows
// cannot hold a console event back: Ctrl-C is ignored meanwhile.
class EndingsHeld {
 public:
  EndingsHeld();
  ~EndingsHeld();
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

 private:
  std::uint64_t before_ = 0;  // the signals blocked before
};

// A reader that stops reading on purpose (`| head`) ends the program quietly,
// as it ends every tool in a pipeline, even when whatever started the
// program had that ignored (POSIX's SIGPIPE); any other lost output is
// reported. Windows has no such signal: nothing to do.
void endQuietlyWhenReaderStops();

}  // namespace quillmark::host::platform
