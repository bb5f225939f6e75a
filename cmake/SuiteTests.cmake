# One CTest test per GoogleTest suite of a test program: hall_suite_tests() at configure time, and
# hall_write_suite_tests() when ctest first runs after the program was built.
# Each test runs the program once for all the cases of its suite (--gtest_filter=<Suite>.*), named
# "<program>/<Suite>"; the output on failure names every failed case. Starting a test program
# loads Qt and a few dozen other libraries, which cost as much processor time as most cases take;
# one start per suite instead of one per case took most of the quick tests' time off.
# One case alone: build/tests/<program> --gtest_filter=<Suite>.<Case>

# hall_suite_tests(<target> PROPERTIES <name> <value> ...): the target's suites become tests when
# ctest runs, each with the given test properties (values without semicolons or brackets).
function(hall_suite_tests target)
  cmake_parse_arguments(S "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(properties "")
  foreach(item IN LISTS S_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  string(CONCAT include_content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")\n"
    "    hall_write_suite_tests([==[${target}]==] [==[$<TARGET_FILE:${target}>]==]\n"
    "      [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${base}_tests.cmake]==] ${HALL_DISCOVERY_TIMEOUT}${properties})\n"
    "  endif()\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${include_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Lists the program's tests and writes one test per suite (suites named DISABLED_ are left out, as
# GoogleTest leaves them out of a run) with the properties that follow the timeout.
function(hall_write_suite_tests target program folder tests_file timeout)
  execute_process(COMMAND "${program}" --gtest_list_tests WORKING_DIRECTORY "${folder}" TIMEOUT ${timeout}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE "${tests_file}")
    message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${listing}\n${errors}")
  endif()
  set(properties "")
  foreach(item IN LISTS ARGN)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(content "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite's line is its name and a dot (a typed suite's is followed by a comment); its cases
    # follow, indented.
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( |$)")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "(^|/)DISABLED_")
      string(APPEND content
        "add_test([==[${target}/${suite}]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${target}/${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==]${properties})\n")
    endif()
  endforeach()
  file(WRITE "${tests_file}" "${content}")
endfunction()
