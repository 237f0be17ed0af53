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

if(VAROLIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VAROLIS_FUZZ needs clang (-fsanitize=fuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# varolis_add_library(name SOURCES_DIR dir DEPENDS libs...)
# One static library per subsystem folder, made of every .cpp file in it.
function(varolis_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_link_libraries(${name} PUBLIC varolis_options ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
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

# varolis_add_test_folder(name [THREADS] DEPENDS libs...)
# One test program per test folder, made of every *_test.cpp file in it. THREADS marks a folder
# whose tests start threads (servers in the test process, background readers): its tests carry
# the CTest label "threads", which scripts/tsan.sh runs under ThreadSanitizer.
function(varolis_add_test_folder name)
  cmake_parse_arguments(ARG "THREADS" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE varolis_options varolis_testing ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_THREADS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS threads)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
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
  endif()
endfunction()
