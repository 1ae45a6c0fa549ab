// The files of a new plugin project, as host/new/template/ holds them: made
// into the program when it is built (embed_template.cmake), so `new` needs
// nothing beside it.
#pragma once

#include <span>
#include <string_view>

namespace quillmark::host {

// Where the template's files put the project's name.
inline constexpr std::string_view kNameMark = "TemplatePlugin";
// Where they put the folder of the kit's documents (the authors' guide),
// relative to the kit's root: QUILLMARK_KIT_DOC_DIR, where the kit installs
// them, so that the two cannot part.
inline constexpr std::string_view kKitDocsMark = "TemplateKitDocs";

struct TemplateFile {
  std::string_view path;   // relative, with '/' between folders
  std::string_view bytes;  // with the marks above
};

// Every file of the template, by path.
std::span<const TemplateFile> projectTemplate();

// Every header the kit installs (the SDK's and its test library's), by file
// name: a project's name must be none of the names they use.
std::span<const TemplateFile> kitHeaders();

}  // namespace quillmark::host
