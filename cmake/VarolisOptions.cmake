# Project-wide compile options: warnings, sanitizers, fuzzing instrumentation.
add_library(varolis_options INTERFACE)
target_compile_options(varolis_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# A 64-bit value stored in a 32-bit one is a bug unless the code says so with a cast.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(varolis_options INTERFACE -Wshorten-64-to-32)
endif()
if(VAROLIS_WERROR)
  target_compile_options(varolis_options INTERFACE -Werror)
endif()
target_include_directories(varolis_options INTERFACE ${PROJECT_SOURCE_DIR})

if(VAROLIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the tests that start threads (scripts/tsan.sh). It cannot share a build
# with AddressSanitizer or the fuzzers.
option(VAROLIS_TSAN "Build with ThreadSanitizer" OFF)
if(VAROLIS_TSAN)
  if(VAROLIS_SANITIZE OR VAROLIS_FUZZ)
    message(FATAL_ERROR "VAROLIS_TSAN cannot be combined with VAROLIS_SANITIZE or VAROLIS_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Coverage instrumentation guides the fuzzers' search (scripts/fuzz.sh). Running the fuzz
# targets over their seeds, as the tests do, needs none; it would slow every compile and test.
option(VAROLIS_FUZZ_COVERAGE "Instrument all code for coverage-guided fuzzing" OFF)
if(VAROLIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VAROLIS_FUZZ needs clang (-fsanitize=fuzzer)")
  endif()
  if(VAROLIS_FUZZ_COVERAGE)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# lld links the sanitizer builds' test programs several times faster than the BFD linker.
option(VAROLIS_LLD "Link with lld" ON)
if(VAROLIS_LLD)
  find_program(VAROLIS_LLD_PROGRAM ld.lld REQUIRED)
  add_link_options(-fuse-ld=lld)
endif()

# varolis_precompile_headers(target headers...)
# Precompiles headers that most of a target's files include and that cost more to parse than
# the files themselves (a toolkit's, GoogleTest's).
function(varolis_precompile_headers target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # Without a timestamp in the precompiled header ccache can cache the files that use it.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# varolis_add_shared_pch(name [EXECUTABLE] HEADERS headers... [LINK libs...] [OPTIONS options...])
# One precompiled header made once for every target of one kind (varolis_reuse_pch) instead of
# once per target. Its users must compile as it does: at the same optimisation level, and as
# executables (EXECUTABLE: position-independent executables) or as libraries
# (position-independent code). LINK's usage requirements give it the macros its users define;
# a macro it defines is defined in its users' files too.
function(varolis_add_shared_pch name)
  cmake_parse_arguments(ARG "EXECUTABLE" "" "HEADERS;LINK;OPTIONS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(ARG_EXECUTABLE)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  endif()
  target_link_libraries(${name} PRIVATE varolis_options ${ARG_LINK})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  varolis_precompile_headers(${name} ${ARG_HEADERS})
endfunction()

# varolis_reuse_pch(target shared_pch): the target's files use the shared precompiled header.
function(varolis_reuse_pch target shared_pch)
  target_precompile_headers(${target} REUSE_FROM ${shared_pch})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# varolis_unity_groups(target sources...)
# Puts the target's files, in the order given, into unity units of CMAKE_UNITY_BUILD_BATCH_SIZE
# by their place in the list, so a file compiled alone (cmake/UnityAlone.cmake) leaves the
# other units as they were.
function(varolis_unity_groups target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(index 0)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.cpp$")
      math(EXPR group "${index} / ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${group})
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
endfunction()

# The standard headers most of the code includes, parsed once for all libraries.
set(VAROLIS_COMMON_HEADERS
  <algorithm> <array> <cstdint> <cstdio> <filesystem> <functional> <map> <memory> <optional>
  <sstream> <string> <string_view> <system_error> <vector>)
varolis_add_shared_pch(varolis_pch_library HEADERS ${VAROLIS_COMMON_HEADERS})

# varolis_add_library(name [SUBFOLDERS dirs...] [PCH shared_pch] DEPENDS libs...
#                     [PRIVATE_DEPENDS libs...] [EXCLUDE files...])
# One static library per subsystem folder, made of every .cpp file in it and in the listed
# sub-folders (rooms of one library whose code calls each other) but those EXCLUDE names
# (relative to the folder). Its files use the libraries'
# shared precompiled header of the common standard headers, or PCH (the window's libraries use
# the toolkit's).
function(varolis_add_library name)
  cmake_parse_arguments(ARG "" "PCH" "DEPENDS;PRIVATE_DEPENDS;SUBFOLDERS;EXCLUDE" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(header_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir ${ARG_SUBFOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND header_patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  file(GLOB headers CONFIGURE_DEPENDS ${header_patterns})
  # The excluded files keep their places in the units, so the other files' units stay the same.
  set(grouped ${sources})
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${headers})
  varolis_unity_groups(${name} ${grouped})
  target_link_libraries(${name} PUBLIC varolis_options ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(NOT ARG_PCH)
    set(ARG_PCH varolis_pch_library)
  endif()
  varolis_reuse_pch(${name} ${ARG_PCH})
endfunction()

# The shared corpus of real-world files lies beside the checkout; a clone elsewhere finds it in
# the workplace folder. Tests that need it skip when it is absent.
set(VAROLIS_CORPUS_DIR "" CACHE PATH "Folder of the shared real-world corpus")
if(NOT VAROLIS_CORPUS_DIR)
  foreach(candidate ${PROJECT_SOURCE_DIR}/../shared/corpus /work/shared/corpus)
    if(IS_DIRECTORY ${candidate})
      get_filename_component(VAROLIS_CORPUS_DIR ${candidate} REALPATH)
      break()
    endif()
  endforeach()
endif()

# The test programs, and the part of them that scripts/tsan.sh builds: those with the label
# "threads".
add_custom_target(varolis_threads_tests)

# The headers most test files include, whose parsing costs more than most test files
# themselves: GoogleTest, GoogleMock and the common standard headers.
set(VAROLIS_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${VAROLIS_COMMON_HEADERS} <fstream> <set>)

# The sanitizer builds optimise the code under test; the tests' own code, mostly expanded
# macros, compiles in half the time unoptimised and runs little.
set(VAROLIS_TEST_COMPILE_OPTIONS $<$<CONFIG:Debug>:-O0>)

# The suites whose tests run for many seconds each (sweeps over the shared corpus, scans of
# every listing, web editions opened in a browser): CTest runs each of their tests alone and
# starts them first, so they spread over the cores. Every other suite runs as one test.
set(VAROLIS_TEST_ONE_PER_TEST
  "Corpus|Reference|RenderAgreement|HtmlEdition|FlashRun|PublishedEdition|LinkElements|PublishThroughBook")

# scripts/test.sh and scripts/tsan.sh give CTest two slots a core. The window programs
# (tests/ui) spend most of their time waiting (for WebKit's processes, for the online tests'
# slow servers, for the window to settle), so two of them share a core and take one slot each;
# every other test works while it runs and takes two, so that those never share a core.
set(VAROLIS_WORKING_TEST_SLOTS 2)

# varolis_discover_tests(target [LABELS labels...] [PROPERTIES properties...])
# CTest asks the test program for its tests when it runs them (cmake/VarolisTestDiscovery.cmake)
# and gives each the labels and properties.
function(varolis_discover_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS;PROPERTIES" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  set(script "if(NOT EXISTS \"$<TARGET_FILE:${target}>\")\n")
  string(APPEND script "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n  return()\nendif()\n")
  string(APPEND script "set(VAROLIS_TEST_PROGRAM \"$<TARGET_FILE:${target}>\")\n")
  string(APPEND script "set(VAROLIS_TEST_LIST \"${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake\")\n")
  string(APPEND script "set(VAROLIS_TEST_ONE_PER_TEST \"${VAROLIS_TEST_ONE_PER_TEST}\")\n")
  string(APPEND script "set(VAROLIS_TEST_LABELS \"${ARG_LABELS}\")\n")
  set(properties PROCESSORS ${VAROLIS_WORKING_TEST_SLOTS} ${ARG_PROPERTIES})
  string(APPEND script "set(VAROLIS_TEST_PROPERTIES [==[${properties}]==])\n")
  string(APPEND script "include(\"${PROJECT_SOURCE_DIR}/cmake/VarolisTestDiscovery.cmake\")\n")
  file(GENERATE OUTPUT ${include_file} CONTENT "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# varolis_add_test_program(name SOURCES files... [THREADS] [LABELS labels...]
#                          [DEPENDS libs...] [PROPERTIES props...])
# A GoogleTest program whose tests CTest finds when it runs them. THREADS marks a program whose
# tests start threads (servers in the test process, background readers): its tests carry the
# CTest label "threads", which scripts/tsan.sh builds and runs under ThreadSanitizer. LABELS adds
# other labels, PROPERTIES test properties. Its files use the test programs' shared precompiled
# header (tests/CMakeLists.txt).
function(varolis_add_test_program name)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES;LABELS;DEPENDS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  varolis_unity_groups(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE varolis_options varolis_testing ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${VAROLIS_TEST_COMPILE_OPTIONS})
  varolis_reuse_pch(${name} varolis_pch_test)
  set(labels ${ARG_LABELS})
  if(ARG_THREADS)
    list(APPEND labels threads)
    add_dependencies(varolis_threads_tests ${name})
  endif()
  varolis_discover_tests(${name} LABELS ${labels} PROPERTIES ${ARG_PROPERTIES})
endfunction()

# varolis_add_test_folder(name [THREADS] [LABELS labels...] DEPENDS libs...)
# One test program per test folder, made of every .cpp file in it (see varolis_add_test_program).
function(varolis_add_test_folder name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  varolis_add_test_program(${name} SOURCES ${sources} ${ARGN})
endfunction()

# varolis_add_fuzzer(name source DEPENDS libs...)
# A libFuzzer target; ctest runs it over its seed corpus folder fuzz/corpus/<name>.
function(varolis_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE varolis_options ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(VAROLIS_TESTS)
    add_test(NAME fuzz_seeds.${name}
      COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${corpus}
              -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzSeeds.cmake)
    set_tests_properties(fuzz_seeds.${name} PROPERTIES PROCESSORS ${VAROLIS_WORKING_TEST_SLOTS})
  endif()
endfunction()
