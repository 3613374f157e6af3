# Test programs that run through an emulator (a cross build for Windows, run under Wine) are
# registered as one test each, which runs all of the program's tests in one process, instead of
# one test per test case: under Wine every process start costs most of a second, which for
# several hundred cases would be minutes. A program whose cases need a process each (its target
# has the property PRESSIVA_ONE_PROCESS_PER_TEST) keeps one test per case.
#
# gtest_discover_tests() is replaced for the rest of the project; the PROPERTIES it is given go
# to the program's one test, and EXTRA_ARGS to its command line. A program that keeps one test
# per case lists them when ctest runs, not at build time: listing them runs the program, which
# needs Wine and a display that the build does not have.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
function(gtest_discover_tests target)
  get_target_property(one_process_per_test ${target} PRESSIVA_ONE_PROCESS_PER_TEST)
  if(one_process_per_test)
    _gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 discover "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
                        "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;DISCOVERY_TIMEOUT;DISCOVERY_MODE;XML_OUTPUT_DIR"
                        "EXTRA_ARGS;PROPERTIES")
  set(working_directory ${CMAKE_CURRENT_BINARY_DIR})
  if(discover_WORKING_DIRECTORY)
    set(working_directory ${discover_WORKING_DIRECTORY})
  endif()
  set(name ${discover_TEST_PREFIX}${target}${discover_TEST_SUFFIX})
  add_test(NAME ${name} COMMAND ${target} ${discover_EXTRA_ARGS}
           WORKING_DIRECTORY ${working_directory})
  if(discover_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${discover_PROPERTIES})
  endif()
endfunction()
