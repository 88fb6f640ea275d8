# Fails when a test's name is too long for CTest's lines to stay within 120 columns: a run line is
# the longest name and 44 characters of counters, dots, status and time.
#
#   cmake -DBUILD_DIR=<build> -DCTEST=<ctest> -P CheckTestNames.cmake

set(longest 76)
execute_process(COMMAND "${CTEST}" -N WORKING_DIRECTORY "${BUILD_DIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "CheckTestNames: ctest -N failed in ${BUILD_DIR}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(too_long "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
    string(LENGTH "${CMAKE_MATCH_1}" length)
    if(length GREATER longest)
      list(APPEND too_long "${CMAKE_MATCH_1} (${length})")
    endif()
  endif()
endforeach()
if(too_long)
  list(JOIN too_long "\n  " text)
  message(FATAL_ERROR "These test names are longer than ${longest} characters, so CTest's lines pass 120 columns:\n  ${text}")
endif()
