# Whether this build is sanitized, and with what. QUILLMARK_SANITIZE lists
# the sanitizers (the asan, tsan and fuzz presets set it); this file turns it
# into the compile and link flags for every target, and into the variables
# the rest of the build asks instead of reading compiler flags:
#   QUILLMARK_SANITIZED            any sanitizer at all
#   QUILLMARK_SANITIZE_ADDRESS     AddressSanitizer
#   QUILLMARK_SANITIZE_UNDEFINED   UndefinedBehaviorSanitizer
#   QUILLMARK_SANITIZE_THREAD      ThreadSanitizer
#   PLUGINSDK_SANITIZED            for pluginsdk_add_plugin: a module's
#                                  sanitizer runtime comes from the program
#                                  that loads it
# fuzzer-no-link instruments the code the libFuzzer harnesses link; it is a
# compile flag only, the harnesses themselves link -fsanitize=fuzzer.
set(QUILLMARK_SANITIZE "" CACHE STRING
    "Sanitizers to build with, a list of address, undefined, thread and fuzzer-no-link")

set(known_sanitizers address undefined thread fuzzer-no-link)
foreach(sanitizer IN LISTS QUILLMARK_SANITIZE)
  if(NOT sanitizer IN_LIST known_sanitizers)
    message(FATAL_ERROR "QUILLMARK_SANITIZE: unknown sanitizer \"${sanitizer}\" "
                        "(known: ${known_sanitizers})")
  endif()
endforeach()

set(QUILLMARK_SANITIZED OFF)
if(QUILLMARK_SANITIZE)
  set(QUILLMARK_SANITIZED ON)
endif()
foreach(sanitizer address undefined thread)
  string(TOUPPER ${sanitizer} upper)
  set(QUILLMARK_SANITIZE_${upper} OFF)
  if(sanitizer IN_LIST QUILLMARK_SANITIZE)
    set(QUILLMARK_SANITIZE_${upper} ON)
  endif()
endforeach()
set(PLUGINSDK_SANITIZED ${QUILLMARK_SANITIZED})

if(QUILLMARK_SANITIZED)
  list(JOIN QUILLMARK_SANITIZE "," compiled)
  add_compile_options(-fsanitize=${compiled} -fno-omit-frame-pointer)
  if(QUILLMARK_SANITIZE_ADDRESS OR QUILLMARK_SANITIZE_UNDEFINED)
    # A finding ends the program, so no test can pass over one.
    add_compile_options(-fno-sanitize-recover=all)
  endif()
  set(runtimes ${QUILLMARK_SANITIZE})
  list(REMOVE_ITEM runtimes fuzzer-no-link)
  if(runtimes)
    list(JOIN runtimes "," linked)
    add_link_options(-fsanitize=${linked})
  endif()
endif()

# quillmark_replaces_allocator(TARGET): for a test program that replaces the
# global allocator. A sanitizer runtime linked in statically brings its own
# operator new, which would clash with the replacement: under
# AddressSanitizer the program takes the shared runtime, whose definitions
# its own take precedence over. ThreadSanitizer's shared runtime does not
# start under libstdc++, so a tsan build leaves such programs out.
function(quillmark_replaces_allocator target)
  if(QUILLMARK_SANITIZE_THREAD)
    message(FATAL_ERROR "${target} replaces the global allocator: leave it out of a tsan build")
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QUILLMARK_SANITIZE_ADDRESS)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
      OUTPUT_VARIABLE sanitizer_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    target_link_options(${target} PRIVATE -shared-libsan -Wl,-rpath,${sanitizer_runtime_dir})
  endif()
endfunction()
