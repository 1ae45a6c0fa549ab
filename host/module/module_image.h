// The headers of a module file, read before the system's loader is given
// the file: a loader maps the file as its headers describe it, and touching
// a mapped page past the end of a cut-short file kills the process (SIGBUS)
// rather than failing the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillmark::host {

// Fills `into` with the `count` bytes at `offset` of the file; false when
// the file has no such bytes.
using ReadModuleBytes = std::function<bool(std::uint64_t offset, void* into, std::size_t count)>;

// What is wrong with an ELF file of `fileSize` bytes as a Linux x86-64
// shared object: not ELF, another class or machine, or headers, loadable
// segments or section headers reaching past the end of the file. Nothing
// when every byte the loader would map lies inside the file.
std::optional<std::string> elfModuleProblem(const ReadModuleBytes& read, std::uint64_t fileSize);

// The same for a Windows x86-64 DLL: the MZ and PE headers, the PE32+
// optional header, the section table and every section's raw data must lie
// inside the file.
std::optional<std::string> peModuleProblem(const ReadModuleBytes& read, std::uint64_t fileSize);

}  // namespace quillmark::host
