// Naming code on Windows: the module an address is in, and the offset.
#include <windows.h>
//

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/platform/code_location.h"

namespace quillmark::host::platform {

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

}  // namespace quillmark::host::platform
