#include "host/platform/job_windows.h"

#include <set>

namespace quillmark::host::platform {

HANDLE killOnCloseJob() {
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

std::size_t endProcessesInJob(HANDLE job, DWORD spared) {
  // Each round ends what the job holds; a process may start another
  // between the list and its end, found in the next round. Each is counted
  // once, in the round it is ended.
  std::set<DWORD> ended;
  for (int round = 0; round < 1000; ++round) {
    // Room for far more processes than a module would start; what does not
    // fit is found in the next round.
    struct {
      JOBOBJECT_BASIC_PROCESS_ID_LIST list;
      ULONG_PTR more[1023];
    } ids{};
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr))
      break;
    bool endedAny = false;
    const ULONG_PTR* const pids = ids.list.ProcessIdList;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
      const auto pid = static_cast<DWORD>(pids[i]);
      if (pid == spared) continue;
      const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
      if (process == nullptr) continue;
      if (TerminateProcess(process, 1) && ended.insert(pid).second) endedAny = true;
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    // None left, or none this process may end (they end with the job's
    // last handle).
    if (!endedAny) break;
  }
  return ended.size();
}

}  // namespace quillmark::host::platform
