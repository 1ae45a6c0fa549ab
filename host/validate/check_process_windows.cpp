// Windows: there is no fork, so each check runs in a new copy of this program,
// started on that one check with --in-process --json. The child's report comes
// back through a pipe; a crash shows in its exit status as the exception code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "check_process.h"

namespace quillmark::host {

namespace {

std::string thisProgram() {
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

// Closes a handle when it goes out of scope.
struct OwnedHandle {
  HANDLE handle = nullptr;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  ~OwnedHandle() {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// A copy of this process's standard error that the child can inherit, or
// null when there is none.
HANDLE inheritableStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case 0xC0000409:  // STATUS_STACK_BUFFER_OVERRUN, also raised by __fastfail
      return "fast fail";
    default:
      return "unhandled exception";
  }
}

std::string hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// What the child's exit status and report say about the check.
void judge(DWORD status, const std::string& report, CheckResult& result) {
  if ((status & 0xF0000000u) == 0xC0000000u) {
    result.outcome = Outcome::Crashed;
    result.message = "the child process ended with exception " + hex(status) + " (" +
                     exceptionName(status) + ")";
    return;
  }
  if (status == 3) {  // what the C runtime's abort() ends a process with
    result.outcome = Outcome::Crashed;
    result.message = "the child process aborted (exit status 3)";
    return;
  }
  // The child's report, when it finished: {"checks": [{"result": …, "message": …}], …}
  const nlohmann::json parsed = nlohmann::json::parse(report, nullptr, false);
  const nlohmann::json* check = nullptr;
  if (parsed.is_object() && parsed.contains("checks") && parsed["checks"].is_array() &&
      parsed["checks"].size() == 1 && parsed["checks"][0].is_object()) {
    check = &parsed["checks"][0];
  }
  const auto field = [check](const char* key) {
    return check != nullptr && check->contains(key) && (*check)[key].is_string()
               ? (*check)[key].get<std::string>()
               : std::string();
  };
  const std::string outcome = field("result");
  if (outcome == "passed") {
    // A memory checker, say, may change the status of a check that passed.
    result.outcome = status == 0 ? Outcome::Passed : Outcome::Failed;
    if (status != 0) {
      result.message = "the check passed, but the child process then exited with status " +
                       std::to_string(status);
    }
  } else if (outcome == "failed") {
    result.outcome = Outcome::Failed;
    result.message = field("message");
  } else {
    result.outcome = Outcome::Failed;
    result.message = "the child process exited with status " + std::to_string(status) +
                     " before the check finished";
  }
}

}  // namespace

// As the C runtime splits a command line again: in double quotes, with
// backslashes doubled only where they come before a quote.
std::string commandLineWord(const std::string& text) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

void endProcessOnCrash() {
  // No crash dialog and no debugger: an exception nobody handles ends the
  // process with its code as the exit status.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* exception) -> LONG {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
  });
}

CheckResult runCheckInChild(const char* name, CheckBody, const ValidateOptions& options) {
  CheckResult result{name, Outcome::Failed, ""};
  const std::string program = thisProgram();
  if (program.empty()) {
    result.message = "could not find this program's file to start a child process";
    return result;
  }
  std::string commandLine =
      commandLineWord(program) + " validate --plugin " + commandLineWord(options.plugin) +
      " --seed " + std::to_string(options.seed) + " --check " + name + " --in-process --json";

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    result.message = "could not make a pipe for the child";
    return result;
  }
  OwnedHandle reading(readEnd);
  OwnedHandle writing(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  OwnedHandle error(inheritableStandardError());

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = writeEnd;
  startup.hStdError = error.handle != nullptr ? error.handle : INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    result.message =
        "could not start a child process (Windows error " + std::to_string(GetLastError()) + ")";
    return result;
  }
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);
  // Only the child may hold the write end now, so the pipe ends with it.
  CloseHandle(writing.handle);
  writing.handle = nullptr;

  // Read while waiting, so that a long report cannot block the child.
  std::string report;
  std::thread reader([&report, readEnd] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) report.append(buffer, n);
  });
  const DWORD limitMs = static_cast<DWORD>(
      std::min<unsigned long long>(options.timeLimitSeconds * 1000ull, INFINITE - 1));
  const bool timedOut = WaitForSingleObject(process.handle, limitMs) == WAIT_TIMEOUT;
  if (timedOut) {
    TerminateProcess(process.handle, 1);
    WaitForSingleObject(process.handle, INFINITE);
  }
  reader.join();

  if (timedOut) {
    result.outcome = Outcome::TimedOut;
    result.message = "no result within " + std::to_string(options.timeLimitSeconds) + " s";
    return result;
  }
  DWORD status = 0;
  GetExitCodeProcess(process.handle, &status);
  judge(status, report, result);
  return result;
}

}  // namespace quillmark::host
