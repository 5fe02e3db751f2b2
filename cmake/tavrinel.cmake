# Helpers that keep a library's CMakeLists.txt to a few lines.
#
#   tavrinel_library(DEPS <libraries...> [SYSTEM <system libraries...>] [OFFICE_TESTS <Suite.Name...>]
#                    [PCH <header>])
#     Builds every .cpp under the calling directory and its subfolders (tests/
#     and fuzz/ excluded) into a static library named after the directory (an
#     interface library when there are only headers), and every .cpp under its
#     tests/ folder (tests/**/*.cpp, its subfolders mirroring the library's)
#     into one test executable "<library>-tests". The OFFICE_TESTS cases start
#     LibreOffice and run under its resource lock. PCH names a header most of
#     the library's sources include, precompiled for it and its tests.
#   tavrinel_test_deps(<libraries...>)
#     Extra libraries only the tests link (independent references such as zlib).
#   tavrinel_fuzz(<name> <source>)
#     A libFuzzer target linked with the calling library, built with
#     TAVRINEL_FUZZ. Its seeds live in fuzz/corpus/<name>/ and the inputs that
#     once failed in fuzz/regressions/<name>/; the test build replays both
#     through the same entry point as the CTest test "fuzz-replay-<name>",
#     inside the library's test program. Settings a target's source needs go
#     on the source file (set_property(SOURCE ...)), so both builds see them.
#   tavrinel_release_row(<name> [LOCK <locks...>] [TIMEOUT <seconds>] COMMAND <script> [<arguments>...])
#     An end-to-end row against the Release program folder, the build users
#     run: the test "release-<name>" with the label "release", registered in
#     a build with tests. <script> (relative to the calling folder) runs
#     under /usr/bin/python3 through tools/release-row, which prints the
#     build it runs and fails under CI a row that cannot start its program;
#     its arguments name the programs as ${TAVRINEL_RELEASE_BIN}/<program>
#     (build/release/bin, which tools/test builds before its tests).

set(TAVRINEL_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
# The program folder of the Release build (tools/run's and tools/test's),
# which the release rows run.
set(TAVRINEL_RELEASE_BIN ${CMAKE_SOURCE_DIR}/build/release/bin CACHE PATH "The Release program folder of the release rows")

set(TAVRINEL_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# GoogleTest and the standard headers every test includes, precompiled.
set(TAVRINEL_TEST_HEADERS
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <cmath> <cstdint> <cstdio> <cstring> <expected> <filesystem> <fstream>
    <functional> <limits> <map> <memory> <optional> <random> <set> <span> <sstream> <string>
    <string_view> <thread> <unordered_map> <variant> <vector>)
if(TAVRINEL_SANITIZE STREQUAL "thread")
  # -DTAVRINEL_SANITIZE=thread: ThreadSanitizer instead, for the code that shares work between threads.
  set(TAVRINEL_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(TAVRINEL_SANITIZE)
  # Without UndefinedBehaviorSanitizer's null and alignment checks: they were
  # three fifths of the sanitized code and six sevenths of its data (a record
  # a check, each padded by AddressSanitizer), which tripled the compile time
  # and which every test process maps, relocates and has scanned for leaks as
  # it ends. A null dereference still stops under AddressSanitizer, and x86
  # loads unaligned data; every other check stays.
  set(TAVRINEL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize=null,alignment -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer)
endif()
if(TAVRINEL_FUZZ)
  # A finding must stop the run, or undefined behaviour scrolls past unnoticed.
  set(TAVRINEL_SAN_FLAGS -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

function(tavrinel_apply_flags target)
  target_compile_options(${target} PRIVATE ${TAVRINEL_WARNINGS} ${TAVRINEL_SAN_FLAGS})
  target_link_options(${target} PRIVATE ${TAVRINEL_SAN_FLAGS})
  if(TAVRINEL_SANITIZE)
    # Line tables are all a sanitizer report needs; full debug information
    # costs a quarter of the compile time and most of the link time.
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# Test programs and the fuzz replays: -Og compiles in the time of -O0, about
# two thirds of that of -O1, over the largest part of the build, yet runs the
# tests nearly as fast as -O1 (-O0 takes twice as long), with full sanitizer
# reports. The libraries keep -O2.
function(tavrinel_test_flags target)
  tavrinel_apply_flags(${target})
  if(TAVRINEL_SANITIZE)
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# GoogleTest programs share one precompiled header of GoogleTest and the
# standard headers every test includes (made by tavrinel-test-headers); given
# a header of their library's, they precompile their own with it.
function(tavrinel_gtest_program target)
  cmake_parse_arguments(ARG "" "PCH" "" ${ARGN})
  tavrinel_test_flags(${target})
  # A test source keeps its helpers in `namespace TAVRINEL_FILE_LOCAL`: the
  # anonymous namespace, or in a batch a name of the file's own (the batch
  # defines it before each file).
  target_compile_definitions(${target} PRIVATE TAVRINEL_FILE_LOCAL=)
  if(TAVRINEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
                                               UNITY_BUILD_UNIQUE_ID TAVRINEL_FILE_LOCAL)
  endif()
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${TAVRINEL_TEST_HEADERS} ${ARG_PCH})
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  elseif(TARGET tavrinel-test-headers)
    target_precompile_headers(${target} REUSE_FROM tavrinel-test-headers)
    # Precompiled, GoogleTest's macros no longer count as a system header's,
    # so its own guard against ambiguous else branches would be warned about.
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
endfunction()

function(tavrinel_library)
  cmake_parse_arguments(ARG "" "PCH" "DEPS;SYSTEM;OFFICE_TESTS" ${ARGN})
  set(pch "")
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(sources)
    if(TAVRINEL_SHARED_LIBRARIES)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    # Linked into the kernel's shared library as well as into programs.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${name} PUBLIC ${parent})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM})
    tavrinel_apply_flags(${name})
    if(ARG_PCH AND TAVRINEL_PCH)
      set(pch ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_PCH})
      target_precompile_headers(${name} PRIVATE ${pch})
    endif()
  else()
    # Headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${parent})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM})
  endif()
  set_property(DIRECTORY PROPERTY TAVRINEL_LIBRARY ${name})

  if(TAVRINEL_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    # tests/ mirrors the library's folders; a subfolder with a CMakeLists.txt
    # of its own builds a program of its own, and tests/data holds fixtures.
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    file(GLOB_RECURSE own_lists ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/CMakeLists.txt)
    foreach(list IN LISTS own_lists)
      get_filename_component(own_dir ${list} DIRECTORY)
      list(FILTER test_sources EXCLUDE REGEX "^${own_dir}/")
    endforeach()
    list(FILTER test_sources EXCLUDE REGEX "/tests/data/")
    if(test_sources)
      add_executable(${name}-tests ${test_sources})
      target_link_libraries(${name}-tests PRIVATE ${name} tavrinel-testing GTest::gtest GTest::gmock)
      # Shared fixtures sit at the top of tests/ and are included by name.
      target_include_directories(${name}-tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      target_compile_definitions(${name}-tests PRIVATE
        TAVRINEL_SOURCE_DIR="${TAVRINEL_ROOT}"
        TAVRINEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        TAVRINEL_DEPS_DIR="${TAVRINEL_ROOT}/.deps")
      if(pch)
        tavrinel_gtest_program(${name}-tests PCH ${pch})
      else()
        tavrinel_gtest_program(${name}-tests)
      endif()
      if(ARG_OFFICE_TESTS)
        # The cases that start LibreOffice hold its lock; the rest run as before.
        list(JOIN ARG_OFFICE_TESTS ":" office)
        gtest_discover_tests(${name}-tests
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
          DISCOVERY_TIMEOUT 60
          TEST_FILTER "-${office}"
          PROPERTIES LABELS ${name})
        gtest_discover_tests(${name}-tests
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
          DISCOVERY_TIMEOUT 60
          TEST_FILTER "${office}"
          TEST_LIST ${name}_OFFICE_TESTS
          PROPERTIES LABELS ${name} RESOURCE_LOCK libreoffice)
      else()
        gtest_discover_tests(${name}-tests
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
          DISCOVERY_TIMEOUT 60
          PROPERTIES LABELS ${name})
      endif()
    endif()
  endif()
endfunction()

function(tavrinel_test_deps)
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(TARGET ${name}-tests)
    target_link_libraries(${name}-tests PRIVATE ${ARGN})
  endif()
endfunction()

function(tavrinel_fuzz fuzz_name source)
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(TAVRINEL_FUZZ)
    add_executable(fuzz-${fuzz_name} ${source})
    target_link_libraries(fuzz-${fuzz_name} PRIVATE ${name})
    target_compile_options(fuzz-${fuzz_name} PRIVATE -fsanitize=address,undefined,fuzzer -fno-sanitize-recover=all)
    target_link_options(fuzz-${fuzz_name} PRIVATE -fsanitize=address,undefined,fuzzer)
  elseif(TAVRINEL_TESTS)
    set(fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    if(TARGET ${name}-tests)
      # Replayed by the library's test program: a program of its own would
      # link the whole kernel again, some hundred megabytes a target.
      string(MAKE_C_IDENTIFIER ${fuzz_name} ident)
      set(entry tavrinel_fuzz_${ident})
      set(registration ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay_${ident}.cpp)
      string(CONCAT content
        "// Made by tavrinel_fuzz: the replay of \"${fuzz_name}\" in this test program.\n"
        "#include \"testing/fuzz_replay.h\"\n\n"
        "extern \"C\" int ${entry}(const std::uint8_t* data, std::size_t size);\n\n"
        "[[maybe_unused]] static const bool registered_${ident} = tavrinel_testing::register_fuzz_entry(\"${fuzz_name}\", ${entry});\n")
      file(CONFIGURE OUTPUT ${registration} CONTENT "${content}")
      target_sources(${name}-tests PRIVATE ${source} ${registration})
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=${entry})
      set_source_files_properties(${source} ${registration} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      add_test(NAME fuzz-replay-${fuzz_name}
        COMMAND ${name}-tests --fuzz-replay ${fuzz_name} ${fuzz_dir}/corpus/${fuzz_name} ${fuzz_dir}/regressions/${fuzz_name})
    else()
      add_executable(fuzz-replay-${fuzz_name} ${source} ${TAVRINEL_ROOT}/kernel/testing/fuzz_replay_main.cpp)
      target_link_libraries(fuzz-replay-${fuzz_name} PRIVATE ${name} tavrinel-testing)
      tavrinel_test_flags(fuzz-replay-${fuzz_name})
      add_test(NAME fuzz-replay-${fuzz_name}
        COMMAND fuzz-replay-${fuzz_name} ${fuzz_dir}/corpus/${fuzz_name} ${fuzz_dir}/regressions/${fuzz_name})
    endif()
    set_tests_properties(fuzz-replay-${fuzz_name} PROPERTIES LABELS "${name};fuzz-replay")
  endif()
endfunction()

function(tavrinel_release_row name)
  if(NOT TAVRINEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "LOCK;COMMAND" ${ARGN})
  if(NOT ARG_COMMAND)
    message(FATAL_ERROR "tavrinel_release_row(${name}): no COMMAND")
  endif()
  list(POP_FRONT ARG_COMMAND script)
  cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME release-${name}
           COMMAND /usr/bin/python3 ${TAVRINEL_ROOT}/tools/release-row ${TAVRINEL_RELEASE_BIN} ${script} ${ARG_COMMAND})
  set_tests_properties(release-${name} PROPERTIES LABELS release SKIP_RETURN_CODE 77 TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LOCK)
    set_tests_properties(release-${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCK}")
  endif()
endfunction()

# tavrinel_embed(<namespace> <array> <files...>)
#   Puts committed data files into the calling library's read-only data as
#   they are, through the assembler, and defines
#   `extern const std::span<const std::uint8_t> <namespace>::<array>[N]`
#   over them in file order. The build reads only the files themselves.
function(tavrinel_embed namespace array)
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(MAKE_C_IDENTIFIER ${name}_${array} prefix)
  set(source "// Made by tavrinel_embed from the committed files.\n#include <cstdint>\n#include <span>\n\n")
  set(table "")
  set(index 0)
  foreach(file IN LISTS ARGN)
    set(symbol ${prefix}_${index})
    string(APPEND source
      "asm(\".section .rodata\\n.balign 16\\n${symbol}_start:\\n.incbin \\\"${file}\\\"\\n${symbol}_end:\\n.previous\\n\");\n"
      "extern \"C\" const std::uint8_t ${symbol}_start[] __asm__(\"${symbol}_start\");\n"
      "extern \"C\" const std::uint8_t ${symbol}_end[] __asm__(\"${symbol}_end\");\n")
    string(APPEND table "    {${symbol}_start, static_cast<std::size_t>(${symbol}_end - ${symbol}_start)},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND source "\nnamespace ${namespace} {\nextern const std::span<const std::uint8_t> ${array}[${index}];\n"
    "const std::span<const std::uint8_t> ${array}[${index}] = {\n${table}};\n}\n")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${array}.cpp)
  file(CONFIGURE OUTPUT ${generated} CONTENT "${source}")
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${ARGN}")
  target_sources(${name} PRIVATE ${generated})
endfunction()

# tavrinel_place_programs()
#   Called once, after every library directory is added. Every program of the
#   suite, an executable target "<folder>-program" in ui/<folder>/, is built
#   into one folder, <build>/bin, beside the font bundle ("bin/fonts"), since
#   each program finds the broker, its sibling programs and the fonts beside
#   itself. `cmake --install` lays out the same tree under its prefix. A new
#   program folder joins by itself.
function(tavrinel_place_programs)
  set(bin ${CMAKE_BINARY_DIR}/bin)
  file(GLOB program_lists ${TAVRINEL_ROOT}/ui/*/CMakeLists.txt)
  set(programs)
  foreach(list IN LISTS program_lists)
    get_filename_component(dir ${list} DIRECTORY)
    get_filename_component(folder ${dir} NAME)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    if("${folder}-program" IN_LIST targets)
      get_target_property(type ${folder}-program TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND programs ${folder}-program)
      endif()
    endif()
  endforeach()
  if(programs)
    set_target_properties(${programs} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bin})
    install(TARGETS ${programs} RUNTIME DESTINATION bin)
  endif()
  set_property(GLOBAL PROPERTY TAVRINEL_PROGRAMS ${programs})
  file(MAKE_DIRECTORY ${bin})
  # The build's bundle is the one tools/setup assembles; an install copies it.
  file(CREATE_LINK ${TAVRINEL_ROOT}/build/fonts ${bin}/fonts SYMBOLIC)
  install(DIRECTORY ${TAVRINEL_ROOT}/build/fonts/ DESTINATION bin/fonts)
endfunction()
