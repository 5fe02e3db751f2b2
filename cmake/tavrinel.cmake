# Helpers that keep a library's CMakeLists.txt to a few lines.
#
#   tavrinel_library(DEPS <libraries...> [SYSTEM <system libraries...>])
#     Builds every .cpp under the calling directory and its subfolders (tests/
#     and fuzz/ excluded)
#     into a static library named after the directory, and every .cpp in its
#     tests/ folder into one test executable "<library>-tests".
#   tavrinel_test_deps(<libraries...>)
#     Extra libraries only the tests link (independent references such as zlib).
#   tavrinel_fuzz(<name> <source> )
#     A libFuzzer target linked with the calling library; built with TAVRINEL_FUZZ.

set(TAVRINEL_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

set(TAVRINEL_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(TAVRINEL_SANITIZE)
  set(TAVRINEL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(TAVRINEL_FUZZ)
  set(TAVRINEL_SAN_FLAGS -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
endif()

function(tavrinel_apply_flags target)
  target_compile_options(${target} PRIVATE ${TAVRINEL_WARNINGS} ${TAVRINEL_SAN_FLAGS})
  target_link_options(${target} PRIVATE ${TAVRINEL_SAN_FLAGS})
endfunction()

function(tavrinel_library)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM" ${ARGN})
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(NOT sources)
    return()  # a library whose first module has not landed yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM})
  tavrinel_apply_flags(${name})
  set_property(DIRECTORY PROPERTY TAVRINEL_LIBRARY ${name})

  if(TAVRINEL_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}-tests ${test_sources})
      target_link_libraries(${name}-tests PRIVATE ${name} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}-tests PRIVATE
        TAVRINEL_SOURCE_DIR="${TAVRINEL_ROOT}"
        TAVRINEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        TAVRINEL_DEPS_DIR="${TAVRINEL_ROOT}/.deps")
      tavrinel_apply_flags(${name}-tests)
      gtest_discover_tests(${name}-tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${name})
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
  if(NOT TAVRINEL_FUZZ)
    return()
  endif()
  get_filename_component(name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_executable(fuzz-${fuzz_name} ${source})
  target_link_libraries(fuzz-${fuzz_name} PRIVATE ${name})
  target_compile_options(fuzz-${fuzz_name} PRIVATE -fsanitize=address,undefined,fuzzer)
  target_link_options(fuzz-${fuzz_name} PRIVATE -fsanitize=address,undefined,fuzzer)
endfunction()
