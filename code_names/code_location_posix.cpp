// Naming code on a POSIX system (Linux): dladdr, and where elfutils' libdw is
// built in, the module's full symbol table and its line table.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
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

// DWARF's attribute (0x47) by which an out-of-class definition names the
// declaration in its class that it completes.
constexpr unsigned kCompletedDeclaration = 0x47;

// The declaration a function's debug entry stands for: through the
// abstract instance an inlined copy was made from, and the declaration in
// its class an out-of-class definition completes.
Dwarf_Die declarationOf(Dwarf_Die* scope) {
  Dwarf_Die declaration = *scope;
  for (const unsigned attribute : {unsigned{DW_AT_abstract_origin}, kCompletedDeclaration}) {
    Dwarf_Attribute found;
    Dwarf_Die referred;
    if (dwarf_attr(&declaration, attribute, &found) != nullptr &&
        dwarf_formref_die(&found, &referred) != nullptr) {
      declaration = referred;
    }
  }
  return declaration;
}

// "(anonymous namespace)::Overlay::draw": a plain name qualified by the
// namespaces, classes and functions its declaration is in.
std::string qualifiedName(Dwarf_Die* scope, const char* plain) {
  Dwarf_Die declaration = declarationOf(scope);
  Dwarf_Die* enclosing = nullptr;
  const int count = dwarf_getscopes_die(&declaration, &enclosing);
  std::string name = plain;
  for (int i = 1; i < count; ++i) {
    const int tag = dwarf_tag(&enclosing[i]);
    if (tag == DW_TAG_subprogram) {
      // A class local to a function (a lambda's): qualified by the
      // function, itself qualified by what it is declared in.
      const char* function = dwarf_diename(&enclosing[i]);
      name = qualifiedName(&enclosing[i], function != nullptr ? function : "?") + "::" + name;
      break;
    }
    if (tag != DW_TAG_namespace && tag != DW_TAG_class_type && tag != DW_TAG_structure_type &&
        tag != DW_TAG_union_type)
      continue;
    // A class without a name is most often a lambda's.
    const char* part = dwarf_diename(&enclosing[i]);
    const char* unnamed = tag == DW_TAG_namespace ? "(anonymous namespace)" : "{lambda}";
    name = std::string(part != nullptr ? part : unnamed) + "::" + name;
  }
  std::free(enclosing);
  return name;
}

// The name of a function's debug entry: its linkage name (mangled) where the debug information has
// one, else its plain name qualified by what it is declared in (a function of an anonymous
// namespace has no linkage name).
std::string scopeName(Dwarf_Die* scope) {
  for (const unsigned attribute : {DW_AT_linkage_name, DW_AT_MIPS_linkage_name, DW_AT_name}) {
    Dwarf_Attribute found;
    if (dwarf_attr_integrate(scope, attribute, &found) == nullptr) continue;
    if (const char* text = dwarf_formstring(&found))
      return attribute == DW_AT_name ? qualifiedName(scope, text) : text;
  }
  return "";
}

// The function inlined where the code at `at` is, by the module's debug
// information: a lambda inlined into std::function's invoker, say, which the
// symbol table names as the invoker. Functions inlined from system headers
// are passed over for the function they were inlined into, whose call of
// them becomes `file` and `line`. Its name as scopeName gives it; empty when
// the code is not inlined (or only from system headers).
std::string inlinedFunction(Dwfl_Module* module, Dwarf_Addr at, std::string& file, int& line) {
  Dwarf_Addr bias = 0;
  Dwarf_Die* unit = dwfl_module_addrdie(module, at, &bias);
  if (unit == nullptr) return "";
  // The innermost scope at the address, then the scopes it is nested in as
  // compiled, each inlined function in the one it was inlined into:
  // dwarf_getscopes alone goes on from an inlined function to where it was
  // declared, and so loses every function it was inlined into.
  Dwarf_Die* innermost = nullptr;
  if (dwarf_getscopes(unit, at - bias, &innermost) <= 0) {
    std::free(innermost);
    return "";
  }
  Dwarf_Die* scopes = nullptr;
  const int count = dwarf_getscopes_die(&innermost[0], &scopes);
  std::free(innermost);
  std::string name;
  for (int i = 0; i < count; ++i) {
    const int tag = dwarf_tag(&scopes[i]);
    if (tag == DW_TAG_subprogram) break;
    if (tag != DW_TAG_inlined_subroutine) continue;
    if (!isSystemFile(dwarf_decl_file(&scopes[i]))) {
      name = scopeName(&scopes[i]);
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

std::optional<CodePlace> codePlace(const void* address) {
  if (address == nullptr) return std::nullopt;
  // A return address follows its call, which may be the function's last
  // instruction: one byte back is within the call.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address) - 1;
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(at), &info) == 0) return std::nullopt;
  CodePlace place;
  place.module = info.dli_fname != nullptr ? info.dli_fname : "?";
  place.offset = at - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  if (info.dli_sname != nullptr) place.function = info.dli_sname;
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
        if (const char* name = dwfl_module_addrname(module, at)) place.function = name;
        if (Dwfl_Line* found = dwfl_module_getsrc(module, at)) {
          const char* source =
              dwfl_lineinfo(found, nullptr, &place.line, nullptr, nullptr, nullptr);
          if (source != nullptr) place.file = source;
        }
        // The plugin's function that code inlined into another is from,
        // rather than the one it was inlined into.
        if (std::string inlined = inlinedFunction(module, at, place.file, place.line);
            !inlined.empty())
          place.function = std::move(inlined);
      }
    }
    dwfl_end(dwfl);
  }
#endif
  place.function = demangledName(place.function);
  return place;
}

}  // namespace quillmark::code_names
