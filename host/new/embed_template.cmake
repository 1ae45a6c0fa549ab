# Writes the C++ source holding the project template's files, each as its
# path in the new project and its bytes, so quillmark-host carries the
# template as the real files in template/ are when it is built.
#
#   cmake -DTEMPLATE=dir -DOUTPUT=file.cpp -P embed_template.cmake

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${TEMPLATE} ${TEMPLATE}/*)
list(SORT files)
set(arrays "")
set(entries "")
set(index 0)
foreach(file ${files})
  file(READ ${TEMPLATE}/${file} bytes HEX)
  if(bytes STREQUAL "")
    message(FATAL_ERROR "embed_template.cmake: ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(APPEND arrays "constexpr char file${index}[] = {${bytes}};\n")
  string(APPEND entries "      {\"${file}\", {file${index}, sizeof file${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by host/new/embed_template.cmake from host/new/template/.
#include \"host/new/project_template.h\"

namespace quillmark::host {

namespace {

")
file(APPEND ${OUTPUT}.new "${arrays}")
file(APPEND ${OUTPUT}.new "
}  // namespace

std::span<const TemplateFile> projectTemplate() {
  static const TemplateFile files[] = {
${entries}  };
  return files;
}

}  // namespace quillmark::host
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
