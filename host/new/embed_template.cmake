# Writes the C++ source holding the project template's files, each as its
# path in the new project and its bytes, so quillmark-host carries the
# template as the real files in template/ are when it is built; and the
# headers the kit installs, each by its file name, whose names a project
# must keep clear of.
#
#   cmake -DTEMPLATE=dir "-DHEADERS=file|file..." -DOUTPUT=file.cpp -P embed_template.cmake

cmake_minimum_required(VERSION 3.25)

set(arrays "")
set(index 0)
# embed(ENTRIES FOLDER FILE NAME): the bytes of FOLDER/FILE as an array,
# and its entry, named NAME, appended to the list ENTRIES.
macro(embed entries folder file name)
  file(READ ${folder}/${file} bytes HEX)
  if(bytes STREQUAL "")
    message(FATAL_ERROR "embed_template.cmake: ${file} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(APPEND arrays "constexpr char file${index}[] = {${bytes}};\n")
  string(APPEND ${entries} "      {\"${name}\", {file${index}, sizeof file${index}}},\n")
  math(EXPR index "${index} + 1")
endmacro()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${TEMPLATE} ${TEMPLATE}/*)
list(SORT files)
set(template_entries "")
foreach(file ${files})
  embed(template_entries ${TEMPLATE} ${file} ${file})
endforeach()
string(REPLACE "|" ";" headers "${HEADERS}")
list(SORT headers)
set(header_entries "")
foreach(header ${headers})
  get_filename_component(folder ${header} DIRECTORY)
  get_filename_component(name ${header} NAME)
  embed(header_entries ${folder} ${name} ${name})
endforeach()

file(WRITE ${OUTPUT}.new "// Made by host/new/embed_template.cmake from host/new/template/ and the kit's headers.
#include \"host/new/project_template.h\"

namespace quillmark::host {

namespace {

")
file(APPEND ${OUTPUT}.new "${arrays}")
file(APPEND ${OUTPUT}.new "
}  // namespace

std::span<const TemplateFile> projectTemplate() {
  static const TemplateFile files[] = {
${template_entries}  };
  return files;
}

std::span<const TemplateFile> kitHeaders() {
  static const TemplateFile files[] = {
${header_entries}  };
  return files;
}

}  // namespace quillmark::host
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
