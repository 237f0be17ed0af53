# Run by CTest (a test include file of each test program, see varolis_add_test_program): adds
# the program's tests, one CTest test per GoogleTest suite, so a suite of short tests costs one
# process start (a sanitizer build's start and leak check cost more than most tests). Suites
# whose names match VAROLIS_TEST_ONE_PER_TEST run each test in its own process and start first:
# their tests run for many seconds and spread over the cores.
#
# Set by the include file: VAROLIS_TEST_PROGRAM, VAROLIS_TEST_LIST (the file the tests are
# written to, kept until the program is rebuilt), VAROLIS_TEST_ONE_PER_TEST (a regex),
# VAROLIS_TEST_LABELS (a list) and VAROLIS_TEST_PROPERTIES (other test properties as
# set_tests_properties takes them).

function(varolis_quote out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Appends to the variable named `list_var` an add_test of one CTest test running the tests that `filter` selects.
function(varolis_add_discovered list_var name filter cost)
  varolis_quote(quoted_name "${name}")
  varolis_quote(quoted_program "${VAROLIS_TEST_PROGRAM}")
  varolis_quote(quoted_filter "--gtest_filter=${filter}")
  set(text "${${list_var}}add_test(${quoted_name} ${quoted_program} ${quoted_filter})\n")
  set(properties "${VAROLIS_TEST_PROPERTIES}")
  if(cost)
    list(APPEND properties COST ${cost})
  endif()
  set(args "")
  foreach(item IN LISTS properties)
    varolis_quote(quoted_item "${item}")
    string(APPEND args " ${quoted_item}")
  endforeach()
  if(VAROLIS_TEST_LABELS)
    varolis_quote(quoted_labels "${VAROLIS_TEST_LABELS}")
    string(APPEND args " LABELS ${quoted_labels}")
  endif()
  if(args)
    string(APPEND text "set_tests_properties(${quoted_name} PROPERTIES${args})\n")
  endif()
  set(${list_var} "${text}" PARENT_SCOPE)
endfunction()

function(varolis_write_test_list)
  execute_process(COMMAND "${VAROLIS_TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    # A program that cannot list its tests fails as one test, with its own output.
    set(script "")
    varolis_add_discovered(script "${VAROLIS_TEST_PROGRAM}" "*" "")
    file(WRITE "${VAROLIS_TEST_LIST}" "${script}")
    return()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    # "Suite." starts a suite, "  Test" (with "  # GetParam() = ..." after a parameterised
    # one) names a test of it.
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" name)
    if(name STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      # Anything else the program prints first (gtest_main's greeting) ends in no ".".
      if(NOT name MATCHES "\\.$")
        set(suite "")
        continue()
      endif()
      set(suite "${name}")
      if(NOT suite MATCHES "${VAROLIS_TEST_ONE_PER_TEST}")
        string(REGEX REPLACE "\\.$" "" whole "${suite}")
        varolis_add_discovered(script "${whole}" "${suite}*" "")
      endif()
    elseif(suite AND suite MATCHES "${VAROLIS_TEST_ONE_PER_TEST}")
      varolis_add_discovered(script "${suite}${name}" "${suite}${name}" 1000)
    endif()
  endforeach()
  file(WRITE "${VAROLIS_TEST_LIST}" "${script}")
endfunction()

if(NOT EXISTS "${VAROLIS_TEST_LIST}" OR "${VAROLIS_TEST_PROGRAM}" IS_NEWER_THAN "${VAROLIS_TEST_LIST}")
  varolis_write_test_list()
endif()
include("${VAROLIS_TEST_LIST}")
