# Header-only libraries from Debian's packages: found as packages natively;
# in the Windows cross build, each folder is seen through a folder of the
# build's own, so that the cross compiler gets none of /usr/include.
function(quillmark_header_library target package folder)
  if(CMAKE_CROSSCOMPILING)
    find_path(QUILLMARK_${package}_DIR ${folder} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/build-machine-include)
    file(CREATE_LINK ${QUILLMARK_${package}_DIR}/${folder}
         ${CMAKE_BINARY_DIR}/build-machine-include/${folder} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/build-machine-include)
  else()
    find_package(${package} REQUIRED)
  endif()
endfunction()
