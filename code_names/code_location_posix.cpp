// Naming code on a POSIX system (Linux): dladdr, and where elfutils' libdw is
// built in, the module's full symbol table and its line table.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "code_names/code_location.h"
#include "code_names/demangled_name.h"

#if defined(QUILLMARK_HAVE_LIBDW)
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#endif

namespace quillmark::code_names {

#if defined(QUILLMARK_HAVE_LIBDW)
namespace {

// Whether `file` is a system header (the C++ library's, say): code inlined
// from one is named where it was inlined instead, as a person wants
// "Plugin::onLoad()" for a std::thread made there, not std_thread.h.
bool isSystemFile(const char* file) {
  return file != nullptr && std::strncmp(file, "/usr/", 5) == 0;
}

// The name of a function's debug entry: its linkage name (`qualified`)
// where the debug information has one, its plain name otherwise.
std::string scopeName(Dwarf_Die* scope, bool& qualified) {
  for (const unsigned attribute : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name, DW_AT_name}) {
    Dwarf_Attribute found;
    if (dwarf_attr_integrate(scope, attribute, &found) == nullptr) continue;
    if (const char* text = dwarf_formstring(&found)) {
      qualified = attribute != DW_AT_name;
      return text;
    }
  }
  return "";
}

// The function inlined where the code at `at` is, by the module's debug
// information: a lambda inlined into std::function's invoker, say, which the
// symbol table names as the invoker. Functions inlined from system headers
// are passed over for the function they were inlined into, whose call of
// them becomes `file` and `line`. Its name as scopeName gives it; empty when
// the code is not inlined (or only from system headers).
std::string inlinedFunction(Dwfl_Module* module, Dwarf_Addr at, bool& qualified, std::string& file,
                            int& line) {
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
    if (!isSystemFile(dwarf_decl_file(&scopes[i]))) {
      name = scopeName(&scopes[i], qualified);
      break;
    }
    Dwarf_Attribute attribute;
    Dwarf_Word callFile = 0;
    Dwarf_Word callLine = 0;
    Dwarf_Files* files = nullptr;
    std::size_t fileCount = 0;
    if (dwarf_formudata(dwarf_attr(&scopes[i], DW_AT_call_file, &attribute), &callFile) == 0 &&
        dwarf_formudata(dwarf_attr(&scopes[i], DW_AT_call_line, &attribute), &callLine) == 0 &&
        dwarf_getsrcfiles(unit, &files, &fileCount) == 0 && callFile < fileCount) {
      if (const char* called = dwarf_filesrc(files, callFile, nullptr, nullptr)) {
        file = called;
        line = static_cast<int>(callLine);
      }
    }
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
        if (Dwfl_Line* found = dwfl_module_getsrc(module, at)) {
          const char* source = dwfl_lineinfo(found, nullptr, &line, nullptr, nullptr, nullptr);
          if (source != nullptr) file = source;
        }
        bool qualified = false;
        inlined = inlinedFunction(module, at, qualified, file, line);
        if (qualified) {
          function = std::move(inlined);
          inlined.clear();
        }
      }
    }
    dwfl_end(dwfl);
  }
#endif
  function = demangledName(function);
  if (!inlined.empty()) {
    // A plain name says little alone: with the function it is inlined in.
    inlined = demangledName(inlined);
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

}  // namespace quillmark::code_names
